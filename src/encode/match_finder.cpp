#include "encode/match_finder.h"

#include <algorithm>

namespace dcl_enc {

namespace {

// Walks the chain of i's hash, calling found(len, dist) for each match longer
// than every nearer one.
template <typename Found>
inline void walk_chain(const match_finder &mf, const uint8_t *buf, size_t i, size_t end,
                       unsigned dict, const search_params &sp, Found found) {
    const unsigned max_len = static_cast<unsigned>(std::min<size_t>(MAX_MATCH, end - i));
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

unsigned mf_all(const match_finder &mf, const uint8_t *buf, size_t i, size_t end, unsigned dict,
                const search_params &sp, match *out) {
    unsigned n = 0;
    if (end - i < 2) return 0;
    if (const unsigned d = mf_pair_distance(mf, buf, i)) out[n++] = {2, d};
    walk_chain(mf, buf, i, end, dict, sp, [&](unsigned len, unsigned d) { out[n++] = {len, d}; });
    return n;
}

} // namespace dcl_enc
