#include "dcl/match_runs.h"

#include <algorithm>

namespace dcl_enc {

namespace {

unsigned slot_of(unsigned period, const uint8_t *p) {
    if (period == 1) return p[0];
    // Both phases of a pair in one list: a stretch's first position may
    // start on either byte of another's key.
    const unsigned lo = std::min(p[0], p[1]), hi = std::max(p[0], p[1]);
    return 256 + (((lo << 8 | hi) * 2654435761u) >> (32 - 10));
}
static_assert(RUN_PAIR_SLOTS == 1u << 10);

bool live(const run_finder &rf, uint32_t k) { return k != 0 && k + RUN_RING > rf.made; }

// Where the period that holds up to t (exclusive) first breaks.
size_t stretch_end(const uint8_t *buf, size_t t, size_t end, unsigned period) {
    return t + match_length(buf + t - period, buf + t, static_cast<unsigned>(end - t));
}

// The stretches of the current one's key within reach, nearest first, and
// how far the bytes after their ends agree with those after its end. A
// stretch that a nearer one matches as long and as far beyond the end
// never gives a longer match than that one at any inner position, so it
// is left out.
void list_sources(const match_finder &mf, run_finder &rf, const uint8_t *buf, size_t end, unsigned dict,
                  unsigned depth) {
    const run_record &r = rf.rec[rf.cur & RUN_RING_MASK];
    const size_t e = r.end - mf.base;
    const unsigned cap = static_cast<unsigned>(std::min<size_t>(DCL_MAX_MATCH, end - e));
    unsigned n = 0;
    for (uint32_t k = r.prev, seen = 0; live(rf, k) && seen < std::min(depth, RUN_SOURCES);) {
        const run_record &o = rf.rec[k & RUN_RING_MASK];
        const uint32_t dist = r.end - o.end;
        if (dist > dict || dist > e) break;
        if (o.period == r.period && o.key == r.key) {
            ++seen;
            const run_source src = {dist, o.len, match_length(buf + (o.end - mf.base), buf + e, cap)};
            bool beaten = false;
            for (unsigned t = 0; t < n && !beaten; ++t)
                beaten = rf.sources[t].len >= src.len && rf.sources[t].more >= src.more;
            if (!beaten) rf.sources[n++] = src;
        }
        k = o.prev;
    }
    rf.nsources = n;
    rf.sources_of = rf.cur;
    rf.sources_end = mf.base + static_cast<uint32_t>(end);
}

} // namespace

void runs_reset(run_finder &rf) {
    std::fill(rf.slot, rf.slot + RUN_SLOTS, 0);
    rf.made = 0;
    rf.cur = 0;
    rf.start = 0;
    rf.inner = 0; // no stored position is 0
    rf.sources_of = 0;
}

unsigned runs_search(match_finder &mf, run_finder &rf, const uint8_t *buf, size_t i, size_t end,
                     unsigned dict, unsigned depth, unsigned period, match *out) {
    const uint8_t *p = buf + i;
    const uint32_t pos = mf.base + static_cast<uint32_t>(i);
    const uint32_t held = mf.base + static_cast<uint32_t>(end);
    unsigned n = 0;
    if (out)
        if (const unsigned d = mf_pair_distance(mf, buf, i)) out[n++] = {2, d};
    mf.last2[p[0] | unsigned(p[1]) << 8] = static_cast<uint16_t>(pos);

    run_record *r = rf.cur ? &rf.rec[rf.cur & RUN_RING_MASK] : nullptr;
    if (r && rf.open && held > r->end) {
        // Bytes came in since the stretch reached the end of those held.
        const size_t t = r->end - mf.base, e = stretch_end(buf, t, end, r->period);
        r->len += static_cast<uint32_t>(e - t);
        r->end = mf.base + static_cast<uint32_t>(e);
        rf.open = e == end;
        rf.sources_of = 0;
    }
    if (!r || r->period != period || pos < rf.start || pos + RUN_MIN > r->end) {
        // The first position of a stretch.
        const size_t e = stretch_end(buf, i + RUN_MIN, end, period);
        const uint32_t k = ++rf.made;
        const unsigned s = slot_of(period, p);
        const uint16_t key = period == 1 ? p[0] : static_cast<uint16_t>(buf[e - 2] | buf[e - 1] << 8);
        r = &rf.rec[k & RUN_RING_MASK];
        *r = {mf.base + static_cast<uint32_t>(e), static_cast<uint32_t>(e - i), rf.slot[s], key,
              static_cast<uint8_t>(period)};
        rf.slot[s] = k;
        rf.cur = k;
        rf.start = pos;
        rf.open = e == end;
        rf.sources_of = 0;
    }
    rf.inner = r->end - RUN_MIN - rf.start;
    rf.period = r->period;
    if (!out) return n;

    const unsigned maxlen = static_cast<unsigned>(std::min<size_t>(DCL_MAX_MATCH, end - i));
    const int64_t reach = static_cast<int64_t>(std::min<size_t>(dict, i));
    const unsigned m = r->end - pos; // past the bytes held when open: then at least maxlen
    unsigned best = 2;
    auto emit = [&](unsigned len, int64_t dist) {
        len = std::min(len, maxlen);
        if (len > best) {
            out[n++] = {len, static_cast<unsigned>(dist)};
            best = len;
        }
        return best >= maxlen;
    };

    if (pos >= rf.start + period) {
        // One period back matches to the stretch's end; only a stretch as
        // long as that, whose end matches on, does better.
        if (emit(m, period)) return n;
        if (rf.sources_of != rf.cur || rf.sources_end != held) list_sources(mf, rf, buf, end, dict, depth);
        for (unsigned s = 0; s < rf.nsources; ++s) {
            const run_source &src = rf.sources[s];
            if (src.dist > reach) break;
            if (src.len >= m && emit(m + src.more, src.dist)) break;
        }
        return n;
    }

    // A stretch's first position (of each phase): every earlier stretch of
    // the same bytes, nearest first. From one at distance back + m' (m'
    // the bytes before its end), the lengths m' up to m, then m + more at
    // m' = m, then m from the nearest m' beyond.
    const uint8_t x = p[0], y = p[1];
    for (uint32_t k = r->prev; live(rf, k) && depth != 0;) {
        const run_record &o = rf.rec[k & RUN_RING_MASK];
        k = o.prev;
        if (o.period != period) continue;
        const unsigned k0 = o.key & 0xFF, k1 = o.key >> 8;
        unsigned first; // the fewest bytes before the end of a position that starts as p does
        if (period == 1) {
            first = RUN_MIN;
        } else {
            if (!((k0 == x && k1 == y) || (k0 == y && k1 == x))) continue;
            first = RUN_MIN + ((RUN_MIN & 1) != (k1 == x)); // odd when the key ends on x
        }
        const int64_t back = int64_t(pos) - int64_t(o.end);
        if (back + RUN_MIN > reach) break; // older stretches lie further still
        --depth;
        unsigned mm = std::max(best + 1, first);
        mm += (mm - first) % period;
        for (const unsigned top = std::min<unsigned>(o.len, m - 1); mm <= top; mm += period) {
            if (back + mm > reach) return n;
            if (emit(mm, back + mm)) return n;
        }
        if (o.len >= m && m >= first && (m - first) % period == 0) {
            if (back + m > reach) return n;
            unsigned more = 0;
            if (m < maxlen)
                more = match_length(buf + (o.end - mf.base), buf + (r->end - mf.base), maxlen - m);
            if (emit(m + more, back + m)) return n;
        }
        unsigned above = m + 1;
        above += (above - first) % period;
        if (above <= o.len) {
            if (back + above > reach) return n;
            if (emit(m, back + above)) return n;
        }
    }
    return n;
}

namespace {

// The nearest of two candidate lists (each from the nearest distance out,
// its lengths growing) into out: at every distance the longer match, kept
// where it is longer than every nearer one.
unsigned merge_nearest(const match *a, unsigned na, const match *b, unsigned nb, match *out) {
    unsigned n = 0, best = 0, x = 0, y = 0;
    while (x < na || y < nb) {
        const bool take_a = y == nb || (x < na && (a[x].dist < b[y].dist ||
                                                   (a[x].dist == b[y].dist && a[x].len >= b[y].len)));
        const match m = take_a ? a[x++] : b[y++];
        if (m.len > best) {
            out[n++] = m;
            best = m.len;
        }
    }
    return n;
}

// A stretch's first position of each phase has no match one period back,
// and the bytes before it that are not of a stretch, which the trees hold,
// may match its first bytes for fewer than RUN_MIN: the trees' candidates
// join the stretches' out[0..n). So few positions are of this kind that
// the trees stay as shallow as without them, the more so as such a
// position takes the place of one of the same first RUN_MIN bytes: the
// nearer of the two matches the rest as far, and a match of RUN_MIN or
// more at a periodic position comes from the stretches. Out of line, as
// its lists would weigh on every periodic position's call.
[[gnu::noinline]] unsigned with_trees(match_finder &mf, run_finder &rf, const uint8_t *buf, size_t i, size_t end,
                                      unsigned dict, const search_params &sp, match *out, unsigned n) {
    search_params first = sp;
    first.nice = RUN_MIN;
    if (!out) {
        mf_tree(mf, buf, i, end, dict, first, nullptr);
        return n;
    }
    match *const runs = rf.found;
    std::copy(out, out + n, runs);
    match tree[MAX_CANDIDATES];
    const unsigned t = mf_tree(mf, buf, i, end, dict, first, tree);
    return merge_nearest(runs, n, tree, t, out);
}

} // namespace

unsigned mf_search_periodic(match_finder &mf, run_finder &rf, const uint8_t *buf, size_t i, size_t end,
                            unsigned dict, const search_params &sp, match *out) {
    const uint32_t pos = mf.base + static_cast<uint32_t>(i);
    if (pos - rf.start <= rf.inner) {
        // Inside the stretch last searched, a position repeats its period:
        // no need to look further, past its first position of each phase.
        if (pos - rf.start >= rf.period) return runs_search(mf, rf, buf, i, end, dict, sp.stretches, rf.period, out);
        const unsigned n = runs_search(mf, rf, buf, i, end, dict, sp.stretches, rf.period, out);
        return with_trees(mf, rf, buf, i, end, dict, sp, out, n);
    }
    const unsigned period = runs_period(buf, i, end);
    if (period == 0) return mf_tree(mf, buf, i, end, dict, sp, out);
    const unsigned n = runs_search(mf, rf, buf, i, end, dict, sp.stretches, period, out);
    if (pos >= rf.start + rf.period) return n;
    return with_trees(mf, rf, buf, i, end, dict, sp, out, n);
}

} // namespace dcl_enc
