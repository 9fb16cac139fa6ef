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

    const unsigned max_len = static_cast<unsigned>(std::min<size_t>(DCL_MAX_MATCH, avail));
    const unsigned reach = static_cast<unsigned>(std::min<size_t>(dict, i));
    const uint8_t *cur = buf + i;
    const uint32_t h = hash3(cur);
    uint32_t cand = mf.head[h];
    mf.head[h] = pos;
    // The new position becomes the root: older positions that sort below
    // it hang on its smaller side, the others on its greater side.
    uint32_t *smaller = &mf.child[2 * (pos & TREE_MASK)];
    uint32_t *greater = smaller + 1;
    unsigned len_smaller = 0, len_greater = 0; // common prefix with each bound
    unsigned best = 2;
    for (unsigned depth = sp.chain;; --depth) {
        const unsigned d = pos - cand;
        // Beyond the dictionary, everything further down is older still.
        if (d == 0 || d > reach || depth == 0) {
            *smaller = *greater = 0;
            break;
        }
        const uint8_t *c = cur - d;
        unsigned len = std::min(len_smaller, len_greater);
        len += match_length(c + len, cur + len, max_len - len);
        if (len > best) {
            best = len;
            if (out) out[n++] = {len, d};
        }
        uint32_t *node = &mf.child[2 * (cand & TREE_MASK)];
        if (len >= max_len || len >= sp.nice) {
            // Equal as far as matches go: the new position replaces it.
            *smaller = node[0];
            *greater = node[1];
            break;
        }
        if (c[len] < cur[len]) {
            *smaller = cand;
            smaller = node + 1;
            cand = *smaller;
            len_smaller = len;
        } else {
            *greater = cand;
            greater = node;
            cand = *greater;
            len_greater = len;
        }
    }
    return n;
}

} // namespace dcl_enc
