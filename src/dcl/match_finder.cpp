#include "dcl/match_finder.h"

#include <algorithm>

namespace dcl_enc {

namespace {

// Walks the chain of i's hash, calling found(len, dist) for each match longer
// than every nearer one.
template <typename Found>
inline void walk_chain(const match_finder &mf, const uint8_t *buf, size_t i, size_t end,
                       unsigned dict, const search_params &sp, Found found) {
    const unsigned max_len = static_cast<unsigned>(std::min<size_t>(DCL_MAX_MATCH, end - i));
    if (max_len < 3) return;
    const uint32_t pos = mf.base + static_cast<uint32_t>(i);
    const unsigned reach = static_cast<unsigned>(std::min<size_t>(dict, i));
    const uint8_t *cur = buf + i;
    unsigned best = 2; // the chain only serves lengths of 3 and more
    unsigned last_dist = 0;
    uint32_t cand = mf.head[hash3(cur)];
    for (unsigned n = sp.chain; n != 0; --n) {
        const unsigned d = pos - cand;
        // Distances grow along an intact chain; anything else is a stale link.
        if (d <= last_dist || d > reach) break;
        const uint8_t *c = cur - d;
        if (c[best] == cur[best] && c[0] == cur[0] && c[1] == cur[1]) {
            const unsigned len = match_length(c, cur, max_len);
            if (len > best) {
                best = len;
                found(len, d);
                if (len >= sp.nice || len >= max_len) break;
            }
        }
        last_dist = d;
        cand = mf.prev[cand & PREV_MASK];
    }
}

// The walk of mf_tree from cand down. With Hinted, the candidate at
// mf.hint_cand is known to match the first mf.hint_len bytes.
template <bool Hinted>
unsigned tree_walk(match_finder &mf, const uint8_t *cur, uint32_t pos, uint32_t cand, unsigned reach,
                   unsigned max_len, unsigned stop, unsigned depth, unsigned d3, match *out, unsigned n) {
    // The new position becomes the root: older positions that sort below
    // it hang on its smaller side (link[1]), the others on its greater
    // side (link[0]); bound[] is the common prefix with each side's bound.
    uint32_t *link[2];
    link[1] = &mf.child[2 * (pos & TREE_MASK)];
    link[0] = link[1] + 1;
    unsigned bound[2] = {0, 0};
    unsigned best = 3;
    match sink[1];
    match *const o = out ? out : sink;
    unsigned best_d = 0;
    for (;; --depth) {
        const unsigned d = pos - cand;
        // Beyond the dictionary, everything further down is older still
        // (d == 0 wraps around too).
        if (d - 1 >= reach || depth == 0) {
            *link[0] = *link[1] = 0;
            break;
        }
        const uint8_t *c = cur - d;
        unsigned known = std::min(bound[0], bound[1]);
        if (Hinted && cand == mf.hint_cand) known = std::max(known, mf.hint_len);
        const unsigned len = extend_match(c, cur, known, max_len);
        if (len > best) {
            if (best == 3) {
                // The nearest match of 3 before the first longer one.
                if (d3 != 0 && d3 < d) {
                    o[n] = {3, d3};
                    n += out != nullptr;
                }
                d3 = 0;
            }
            best = len;
            best_d = d;
            o[n] = {len, d};
            n += out != nullptr;
        }
        uint32_t *const node = &mf.child[2 * (cand & TREE_MASK)];
        if (len >= stop) {
            // Equal as far as matches go: the new position replaces it.
            *link[1] = node[0];
            *link[0] = node[1];
            break;
        }
        if (c[len] < cur[len]) {
            *link[1] = cand;
            link[1] = node + 1;
            bound[1] = len;
            cand = node[1];
        } else {
            *link[0] = cand;
            link[0] = node;
            bound[0] = len;
            cand = node[0];
        }
    }
    if (d3 != 0 && out) out[n++] = {3, d3};
    // The next position matches one byte less at the same distance: a long
    // match is not compared again from its start there.
    if (best >= HINT_MIN) {
        mf.hint_pos = pos + 1;
        mf.hint_cand = pos - best_d + 1;
        mf.hint_len = best - 1;
    }
    return n;
}

} // namespace

match mf_longest(const match_finder &mf, const uint8_t *buf, size_t i, size_t end, unsigned dict,
                 const search_params &sp) {
    match m{0, 0};
    if (end - i < 2) return m;
    if (const unsigned d = mf_pair_distance(mf, buf, i)) m = {2, d};
    walk_chain(mf, buf, i, end, dict, sp, [&](unsigned len, unsigned d) { m = {len, d}; });
    return m;
}

unsigned mf_tree(match_finder &mf, const uint8_t *buf, size_t i, size_t end, unsigned dict,
                 const search_params &sp, match *out) {
    unsigned n = 0;
    const size_t avail = end - i;
    if (avail < 2) return 0;
    if (out)
        if (const unsigned d = mf_pair_distance(mf, buf, i)) out[n++] = {2, d};
    const uint32_t pos = mf.base + static_cast<uint32_t>(i);
    mf.last2[buf[i] | unsigned(buf[i + 1]) << 8] = static_cast<uint16_t>(pos);
    if (avail < 3) return n;

    const unsigned reach = static_cast<unsigned>(std::min<size_t>(dict, i));
    const uint8_t *cur = buf + i;
    // The nearest match of 3 from the chains, which hold every position;
    // the trees hold the positions by their first 4 bytes, which makes
    // them shallower.
    unsigned d3 = 0;
    {
        const uint32_t h3 = hash3(cur);
        uint32_t cand = mf.head[h3];
        unsigned last = 0;
        for (unsigned steps = 64; steps != 0; --steps) {
            const unsigned d = pos - cand;
            if (d <= last || d > reach) break;
            const uint8_t *c = cur - d;
            if (c[0] == cur[0] && c[1] == cur[1] && c[2] == cur[2]) {
                d3 = d;
                break;
            }
            last = d;
            cand = mf.prev[cand & PREV_MASK];
        }
        mf.prev[pos & PREV_MASK] = mf.head[h3];
        mf.head[h3] = pos;
    }
    if (avail < 4) {
        if (out && d3) out[n++] = {3, d3};
        return n;
    }
    const unsigned max_len = static_cast<unsigned>(std::min<size_t>(DCL_MAX_MATCH, avail));
    const unsigned stop = std::min(max_len, sp.nice);
    const uint32_t h = hash4(cur);
    uint32_t cand = mf.root[h];
    mf.root[h] = pos;
    if (pos == mf.hint_pos) return tree_walk<true>(mf, cur, pos, cand, reach, max_len, stop, sp.chain, d3, out, n);
    return tree_walk<false>(mf, cur, pos, cand, reach, max_len, stop, sp.chain, d3, out, n);
}

} // namespace dcl_enc
