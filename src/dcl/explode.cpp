// Decoder of the compressed entry format.
//
// Shape: a 64-bit bit buffer refilled a word at a time, table lookups for the
// prefix codes, and a flat output buffer that keeps the last 4096 bytes in
// front of the block being decoded, so a match never wraps. A fast loop runs
// while the input buffer holds a whole word and the output block has room for
// the longest match; near the end of the input a careful loop takes the last
// bytes one at a time and checks that each token is complete before it
// writes anything.
#include "dcl/explode.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dcl/explode_tables.h"

namespace {

using namespace dcl_tables;

// The fast loop loads the input a 64-bit word at a time and takes its bits
// from the low end, which is the stream's order only on a little-endian
// target with 64-bit words. Elsewhere (or built with DCL_EXPLODE_BYTE_LOOP)
// every token goes through the careful loop, which takes input a byte at a
// time.
#if defined(DCL_EXPLODE_BYTE_LOOP)
constexpr bool WORD_LOADS = false;
#else
constexpr bool WORD_LOADS = std::endian::native == std::endian::little && sizeof(void *) == 8 &&
                            sizeof(size_t) == 8;
#endif

// Work area: the input buffer, then the output buffer.
constexpr unsigned IN_SIZE = 4096;
constexpr unsigned OUT_SIZE = DCL_WORK_AREA_SIZE - IN_SIZE;
// The output kept in front of the block being decoded: no distance reaches
// further back.
constexpr unsigned HISTORY = DCL_DICT_SIZE_MAX;
// Match copies store whole 16-byte pieces, up to 15 bytes past the end of a
// match; two literals are stored at once.
constexpr unsigned OUT_SLACK = 32;
// A round of tokens starts only below this offset, so that what it writes
// (at most two literal entries of two bytes each and a match, or three
// literal entries) fits with the slack.
constexpr unsigned OUT_LIMIT = OUT_SIZE - OUT_SLACK - DCL_MAX_MATCH - 6;
static_assert(OUT_LIMIT > 2 * HISTORY, "a full block holds a whole history");
// The fast loop loads a word of input per round.
constexpr ptrdiff_t IN_MARGIN = 8;

constexpr int CONTINUE = -1;
constexpr uint32_t TOKEN_MASK = (1u << TOKEN_BITS) - 1;

// The callbacks, their context and the input buffer.
struct io {
    dcl_read_fn read;
    dcl_write_fn write;
    void *ctx;
    uint8_t *buf;
    uint8_t *next;
    uint8_t *end;
    bool eof;
};

inline uint64_t load64(const uint8_t *p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

inline void store64(uint8_t *p, uint64_t v) { memcpy(p, &v, 8); }

inline void store16(uint8_t *p, uint16_t v) { memcpy(p, &v, 2); }

inline void copy16(uint8_t *to, const uint8_t *from) { memcpy(to, from, 16); }

// Keeps the unconsumed bytes and asks for more until the buffer is full or the
// input has ended; a short delivery is not the end.
void top_up(io &in) {
    const size_t keep = size_t(in.end - in.next);
    memmove(in.buf, in.next, keep);
    in.next = in.buf;
    in.end = in.buf + keep;
    while (!in.eof && in.end < in.buf + IN_SIZE) {
        const auto want = static_cast<unsigned short>(in.buf + IN_SIZE - in.end);
        unsigned short size = want;
        const unsigned got = in.read(reinterpret_cast<char *>(in.end), &size, in.ctx);
        if (got == 0) {
            in.eof = true;
        } else {
            in.end += got < want ? got : want;
        }
    }
}

void push(const io &in, uint8_t *from, const uint8_t *to) {
    while (from < to) {
        const size_t left = size_t(to - from);
        unsigned short size = static_cast<unsigned short>(left < 65535 ? left : 65535);
        in.write(reinterpret_cast<char *>(from), &size, in.ctx);
        from += size;
    }
}

// Appends len bytes, each taken dist bytes back; a length above the distance
// repeats the last dist bytes. Stores whole pieces, up to 15 bytes past the
// end of the match. Returns the new end of output.
[[gnu::always_inline]] inline uint8_t *copy_match(uint8_t *out, size_t dist, unsigned len) {
    uint8_t *const end = out + len;
    const uint8_t *src = out - dist;
    if (dist >= 8) [[likely]] {
        // Most matches are short: the first 16 bytes without a test.
        store64(out, load64(src));
        store64(out + 8, load64(src + 8));
        if (len > 16) [[unlikely]] {
            out += 16;
            src += 16;
            if (dist >= 16) {
                do {
                    copy16(out, src);
                    out += 16;
                    src += 16;
                } while (out < end);
            } else {
                do {
                    store64(out, load64(src));
                    out += 8;
                    src += 8;
                } while (out < end);
            }
        }
    } else if (dist == 1) {
        const uint64_t v = 0x0101010101010101ull * src[0];
        do {
            store64(out, v);
            out += 8;
        } while (out < end);
    } else {
        // Each word stored is right in its first dist bytes, so stepping by
        // dist doubles the run of right bytes behind the output; once that
        // run is 8 bytes or more, copy from its start, a whole number of
        // periods back.
        do {
            store64(out, load64(src));
            out += dist;
            dist += dist;
        } while (dist < 8);
        while (out < end) {
            store64(out, load64(src));
            out += 8;
            src += 8;
        }
    }
    return end;
}

// A length-2 match, byte by byte: its distance may be 1.
[[gnu::always_inline]] inline uint8_t *copy_two(uint8_t *out, size_t dist) {
    out[0] = out[-ptrdiff_t(dist)];
    out[1] = out[1 - ptrdiff_t(dist)];
    return out + 2;
}

// Decodes one token near the end of the input. The bits above bitsleft are
// zero, so a code that would need more bits than there are decodes to one
// that drives bitsleft negative: the token is incomplete, nothing is written.
template <bool Ascii, unsigned K>
int careful_token(uint64_t &bitbuf, int &bitsleft, uint8_t *&out, const uint8_t *valid) {
    const uint32_t *tokens = Ascii ? ascii_tokens.e : binary_tokens.e;
    uint32_t e = tokens[bitbuf & TOKEN_MASK];
    if (!(e & TOKEN_MATCH)) {
        if (Ascii && (e & TOKEN_LONG)) e = long_literals.e[(bitbuf >> 5) & 511];
        // Of a pair, only the first literal: the second may not be whole.
        const unsigned n = (e >> FIRST_SHIFT) & 15;
        bitbuf >>= n;
        bitsleft -= int(n);
        if (bitsleft < 0) return DCL_BAD_DATA;
        *out++ = uint8_t(e >> 16);
        return CONTINUE;
    }
    bitbuf >>= e & 63;
    bitsleft -= int(e & 63);
    size_t dist;
    unsigned len;
    if (e & TOKEN_LEN2) {
        bitsleft -= int(DCL_LEN2_LOW_BITS);
        if (bitsleft < 0) return DCL_BAD_DATA;
        dist = (e >> 16) + (bitbuf & ((1u << DCL_LEN2_LOW_BITS) - 1));
        bitbuf >>= DCL_LEN2_LOW_BITS;
        len = DCL_MIN_MATCH;
    } else {
        len = e >> 16;
        if (e & TOKEN_EXTRA) {
            const unsigned extra = (e >> EXTRA_SHIFT) & 15;
            len += unsigned(bitbuf & ((1u << extra) - 1));
            bitbuf >>= extra;
            bitsleft -= int(extra);
            if (len == DCL_END_VALUE) return bitsleft < 0 ? DCL_BAD_DATA : DCL_OK;
        }
        // The copy waits for the check that the whole token was there.
        const uint32_t d = distances<K>.e[bitbuf & 255];
        bitsleft -= int((d & 63) + K);
        if (bitsleft < 0) return DCL_BAD_DATA;
        bitbuf >>= d & 63;
        dist = (d >> 16) + (bitbuf & ((1u << K) - 1));
        bitbuf >>= K;
    }
    if (dist > size_t(out - valid)) return DCL_BAD_DATA;
    out = len == DCL_MIN_MATCH ? copy_two(out, dist) : copy_match(out, dist, len);
    return CONTINUE;
}

// Writes the one or two literals of an ASCII literal entry.
[[gnu::always_inline]] inline void ascii_literals(uint32_t e, uint64_t &bitbuf, uint32_t &bl,
                                                  uint8_t *&out) {
    const uint32_t long_e = long_literals.e[(bitbuf >> 5) & 511];
    e = (e & TOKEN_LONG) ? long_e : e;
    bitbuf >>= e & 63;
    bl -= e;
    store16(out, uint16_t(e >> 16));
    out += (e >> 8) & 3;
}

struct bit_state {
    uint64_t buf;
    // Only the low byte counts: whole table entries are subtracted from it,
    // and between refills it never drops below 0.
    uint32_t left;
    const uint8_t *next;
};

// Decodes rounds of tokens while the input buffer holds a word past the
// current byte and out is below out_end. A round takes at most 56 bits after
// a refill: up to three literals, or up to two literals (one in ASCII mode)
// and a match; in ASCII mode it also leaves the 12 bits for the lookup of the
// next entry. Distances are checked against the start of the output only
// while Checked: once a whole history has been output no code can reach past
// it.
template <bool Ascii, unsigned K, bool Checked>
[[gnu::always_inline]] inline int fast_rounds(bit_state &b, uint8_t *&out_ref, const uint8_t *valid,
                                              const uint8_t *in_fast_end, const uint8_t *out_end) {
    const uint32_t *const tokens = Ascii ? ascii_tokens.e : binary_tokens.e;
    const uint32_t *const dists = distances<K>.e;
    constexpr uint64_t LOW_MASK = (1u << K) - 1;
    uint64_t bitbuf = b.buf;
    uint32_t bl = b.left;
    const uint8_t *next = b.next;
    uint8_t *out = out_ref;
    int result = CONTINUE;
    uint32_t e;
    // Refill to 56-63 bits with one unaligned load. All 64 bits of bitbuf
    // are input afterwards; the bits of a partly taken byte are ORed in
    // again, unchanged, by the next refill.
    bitbuf |= load64(next) << (bl & 63);
    next += 7 - ((bl >> 3) & 7);
    bl |= 56;
    if constexpr (Ascii) e = tokens[bitbuf & TOKEN_MASK];
    for (;;) {
        if constexpr (Ascii) {
            if (!(bitbuf & 1)) {
                ascii_literals(e, bitbuf, bl, out);
                e = tokens[bitbuf & TOKEN_MASK];
                if (!(bitbuf & 1)) {
                    ascii_literals(e, bitbuf, bl, out);
                    e = tokens[bitbuf & TOKEN_MASK];
                    if (!(bitbuf & 1)) {
                        ascii_literals(e, bitbuf, bl, out);
                        e = tokens[bitbuf & TOKEN_MASK];
                    }
                    goto round_done;
                }
            }
        } else {
            // A binary literal is the flag 0 and the byte as a plain field,
            // 9 bits. Both possible literals of the next 18 bits are stored,
            // and the flags at bits 0 and 9 say how many of them hold: no
            // branch for the literals before a match.
            out[0] = uint8_t(bitbuf >> 1);
            out[1] = uint8_t(bitbuf >> 10);
            const uint32_t lits = binary_literals.e[bitbuf & BINARY_LITERALS_MASK];
            out += lits >> 8;
            bitbuf >>= lits & 63;
            bl -= lits;
            if (!(bitbuf & 1)) {
                *out++ = uint8_t(bitbuf >> 1);
                bitbuf >>= 9;
                bl -= 9;
                goto round_done;
            }
            e = tokens[bitbuf & TOKEN_MASK];
        }
        bitbuf >>= e & 63;
        bl -= e;
        if (e & (TOKEN_LEN2 | TOKEN_EXTRA)) [[unlikely]] {
            if (e & TOKEN_LEN2) {
                // The entry held the distance code too.
                const size_t dist = (e >> 16) + (bitbuf & ((1u << DCL_LEN2_LOW_BITS) - 1));
                bitbuf >>= DCL_LEN2_LOW_BITS;
                bl -= DCL_LEN2_LOW_BITS;
                if (Checked && dist > size_t(out - valid)) {
                    result = DCL_BAD_DATA;
                    break;
                }
                out = copy_two(out, dist);
                goto match_done;
            }
            {
                const unsigned extra = (e >> EXTRA_SHIFT) & 15;
                const unsigned len = (e >> 16) + unsigned(bitbuf & ((1u << extra) - 1));
                bitbuf >>= extra;
                bl -= extra;
                if (len == DCL_END_VALUE) {
                    result = DCL_OK;
                    break;
                }
                e = len << 16;
            }
        }
        {
            const unsigned len = e >> 16;
            const uint32_t d = dists[bitbuf & 255];
            bitbuf >>= d & 63;
            const size_t dist = (d >> 16) + size_t(bitbuf & LOW_MASK);
            bitbuf >>= K;
            bl -= d + K;
            if (Checked && dist > size_t(out - valid)) {
                result = DCL_BAD_DATA;
                break;
            }
            out = copy_match(out, dist, len);
        }
    match_done:
        if constexpr (Ascii) e = tokens[bitbuf & TOKEN_MASK];
    round_done:
        if (next > in_fast_end || out >= out_end) break;
        bitbuf |= load64(next) << (bl & 63);
        next += 7 - ((bl >> 3) & 7);
        bl |= 56;
    }
    b.buf = bitbuf;
    b.left = bl;
    b.next = next;
    out_ref = out;
    return result;
}

template <bool Ascii, unsigned K>
[[gnu::always_inline]] inline dcl_result decode_body(io &in, uint8_t *obuf) {
    uint8_t *out = obuf + HISTORY;
    uint8_t *flushed = out;
    // Bytes before this were never output.
    const uint8_t *valid = out;
    uint8_t *const out_limit = obuf + OUT_LIMIT;
    uint64_t bitbuf = 0;
    int bitsleft = 0;
    int result;
    for (;;) {
        if (out >= out_limit) {
            push(in, flushed, out);
            memcpy(obuf, out - HISTORY, HISTORY);
            out = obuf + HISTORY;
            flushed = out;
            valid = obuf;
        }
        if (in.end - in.next < IN_MARGIN && !in.eof) top_up(in);
        if (WORD_LOADS && in.end - in.next >= IN_MARGIN) {
            bit_state b{bitbuf, uint32_t(bitsleft), in.next};
            const uint8_t *const in_fast_end = in.end - IN_MARGIN;
            if (out - valid >= ptrdiff_t(HISTORY)) {
                result = fast_rounds<Ascii, K, false>(b, out, valid, in_fast_end, out_limit);
            } else {
                const uint8_t *const history_full = valid + HISTORY;
                result = fast_rounds<Ascii, K, true>(b, out, valid, in_fast_end,
                                                     history_full < out_limit ? history_full : out_limit);
            }
            if (result != CONTINUE) break;
            in.next = const_cast<uint8_t *>(b.next);
            bitsleft = int(b.left & 0xFF);
            bitbuf = b.buf & ((uint64_t(1) << bitsleft) - 1);
            continue;
        }
        // Fewer than a word of input is left (or words are not loaded): a
        // byte at a time, a token at a time.
        while (bitsleft < 56 && in.next < in.end) {
            bitbuf |= uint64_t(*in.next++) << bitsleft;
            bitsleft += 8;
        }
        result = careful_token<Ascii, K>(bitbuf, bitsleft, out, valid);
        if (result != CONTINUE) break;
    }
    push(in, flushed, out);
    return static_cast<dcl_result>(result);
}

// One instance per literal coding and dictionary size, each a function of
// its own so that the compiler lays out and optimises each loop alone.
template <bool Ascii, unsigned K>
[[gnu::noinline, gnu::hot]] dcl_result decode(io &in, uint8_t *obuf) {
    return decode_body<Ascii, K>(in, obuf);
}

// On x86-64 the same loop built for the shifts that take their count from
// any register (BMI2), chosen at run time where the processor has them.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
constexpr bool HAS_BMI2_BUILD = true;
template <bool Ascii, unsigned K>
[[gnu::noinline, gnu::hot, gnu::target("bmi2")]] dcl_result decode_bmi2(io &in, uint8_t *obuf) {
    return decode_body<Ascii, K>(in, obuf);
}
bool cpu_has_bmi2() {
    static const bool has = __builtin_cpu_supports("bmi2");
    return has;
}
#else
constexpr bool HAS_BMI2_BUILD = false;
template <bool Ascii, unsigned K>
dcl_result decode_bmi2(io &in, uint8_t *obuf) {
    return decode<Ascii, K>(in, obuf);
}
bool cpu_has_bmi2() { return false; }
#endif

template <bool Ascii, unsigned K>
dcl_result decode_any(io &in, uint8_t *obuf) {
    if (HAS_BMI2_BUILD && cpu_has_bmi2()) return decode_bmi2<Ascii, K>(in, obuf);
    return decode<Ascii, K>(in, obuf);
}

}  // namespace

dcl_result dcl_explode(dcl_read_fn read_fn, dcl_write_fn write_fn, char *work_area, void *ctx) {
    uint8_t *const work = reinterpret_cast<uint8_t *>(work_area);
    unsigned short size = IN_SIZE;
    unsigned got = read_fn(work_area, &size, ctx);
    if (got > IN_SIZE) got = IN_SIZE;
    if (got < DCL_SHORTEST_READ) return DCL_SHORT_INPUT;
    const unsigned k = work[1];
    if (k < DCL_DICT_BYTE_MIN || k > DCL_DICT_BYTE_MAX) return DCL_BAD_DICT;
    if (work[0] > DCL_CODING_ASCII) return DCL_BAD_MODE;

    io in{read_fn, write_fn, ctx, work, work + DCL_HEADER_SIZE, work + got, false};
    uint8_t *const obuf = work + IN_SIZE;
    switch (k * 2 + work[0]) {
    case 8: return decode_any<false, 4>(in, obuf);
    case 9: return decode_any<true, 4>(in, obuf);
    case 10: return decode_any<false, 5>(in, obuf);
    case 11: return decode_any<true, 5>(in, obuf);
    case 12: return decode_any<false, 6>(in, obuf);
    default: return decode_any<true, 6>(in, obuf);
    }
}
