// Decoder of the compressed entry format.
//
// Shape: a 64-bit bit buffer refilled a word at a time, table lookups for the
// prefix codes, and a flat output buffer that keeps the last 4096 bytes in
// front of the block being decoded, so a match never wraps. A fast loop runs
// while the input buffer holds a whole word and the output block has room for
// the longest match; near the end of the input a careful loop takes the last
// bytes one at a time and checks that each token is complete before it
// writes anything.
#include "decode/explode.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decode/explode_tables.h"

static_assert(std::endian::native == std::endian::little, "word loads assume little-endian");

namespace {

using namespace dcl_tables;

// Work area: the input buffer, then the output buffer.
constexpr unsigned IN_SIZE = 4096;
constexpr unsigned OUT_SIZE = DCL_WORK_AREA_SIZE - IN_SIZE;
// No distance reaches further back than this.
constexpr unsigned WINDOW = 4096;
constexpr unsigned MAX_MATCH = 518;
// Word-wide copies store up to 7 bytes past the end of a match.
constexpr unsigned OUT_SLACK = 16;
// A token starts only below this offset, so that it fits with its slack.
constexpr unsigned OUT_LIMIT = OUT_SIZE - OUT_SLACK - MAX_MATCH;
static_assert(OUT_LIMIT > 2 * WINDOW, "a full block holds a whole window of history");
// The fast loop loads a word of input per token.
constexpr ptrdiff_t IN_MARGIN = 8;

constexpr int CONTINUE = -1;

struct Input {
    dcl_read_fn read;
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

// Keeps the unconsumed bytes and asks for more until the buffer is full or the
// input has ended; a short delivery is not the end.
void top_up(Input &in) {
    const size_t keep = size_t(in.end - in.next);
    memmove(in.buf, in.next, keep);
    in.next = in.buf;
    in.end = in.buf + keep;
    while (!in.eof && in.end < in.buf + IN_SIZE) {
        const auto want = static_cast<unsigned short>(in.buf + IN_SIZE - in.end);
        unsigned short size = want;
        const unsigned got = in.read(reinterpret_cast<char *>(in.end), &size);
        if (got == 0) {
            in.eof = true;
        } else {
            in.end += got < want ? got : want;
        }
    }
}

void push(dcl_write_fn write, uint8_t *from, const uint8_t *to) {
    while (from < to) {
        const size_t left = size_t(to - from);
        unsigned short size = static_cast<unsigned short>(left < 65535 ? left : 65535);
        write(reinterpret_cast<char *>(from), &size);
        from += size;
    }
}

// Appends len bytes, each taken dist bytes back; a length above the distance
// repeats the last dist bytes.
[[gnu::always_inline]] inline void copy_match(uint8_t *out, size_t dist, unsigned len) {
    const uint8_t *src = out - dist;
    uint8_t *const end = out + len;
    if (dist >= 8) {
        do {
            store64(out, load64(src));
            out += 8;
            src += 8;
        } while (out < end);
    } else if (dist == 1) {
        const uint64_t v = 0x0101010101010101ull * src[0];
        do {
            store64(out, v);
            out += 8;
        } while (out < end);
    } else {
        // A word of the repeating pattern, stored at steps of a whole number
        // of periods.
        uint8_t pattern[8];
        for (unsigned i = 0; i < 8; i++) pattern[i] = src[i % dist];
        const uint64_t v = load64(pattern);
        const unsigned step = 8 - 8 % unsigned(dist);
        do {
            store64(out, v);
            out += step;
        } while (out < end);
    }
}

// Decodes one token. In careful mode the bits above bitsleft are zero, so a
// code that would need more bits than there are decodes to a length that
// drives bitsleft negative: the token is incomplete and nothing is written.
template <bool Ascii, bool Careful>
[[gnu::always_inline]] inline int token(uint64_t &bitbuf, int &bitsleft, uint8_t *&out,
                                        const uint8_t *valid, unsigned k) {
    const uint32_t *tokens = Ascii ? ascii_tokens.e : binary_tokens.e;
    uint32_t e = tokens[bitbuf & 511];
    if (!(e & TOKEN_MATCH)) {
        if (Ascii && (e & TOKEN_LONG)) e = long_literals.e[(bitbuf >> 5) & 511];
        bitbuf >>= e & 0xFF;
        bitsleft -= int(e & 0xFF);
        if (Careful && bitsleft < 0) return DCL_BAD_DATA;
        *out++ = uint8_t(e >> 8);
        return CONTINUE;
    }
    const unsigned code_bits = e & 0xFF;
    bitbuf >>= code_bits;
    const unsigned extra = (e >> 8) & 0xFF;
    const unsigned len = ((e >> 16) & 0x3FF) + unsigned(bitbuf & ((1u << extra) - 1));
    bitbuf >>= extra;
    bitsleft -= int(code_bits + extra);
    if (len == END_OF_DATA) return Careful && bitsleft < 0 ? DCL_BAD_DATA : DCL_OK;

    const unsigned d = distances.e[bitbuf & 255];
    bitbuf >>= d & 0xFF;
    // A length-2 match reaches back at most 256 bytes.
    const unsigned low_bits = len == 2 ? 2 : k;
    const size_t dist = (size_t(d >> 8) << low_bits) + size_t(bitbuf & ((1u << low_bits) - 1)) + 1;
    bitbuf >>= low_bits;
    bitsleft -= int((d & 0xFF) + low_bits);
    if (Careful && bitsleft < 0) return DCL_BAD_DATA;
    if (dist > size_t(out - valid)) return DCL_BAD_DATA;
    copy_match(out, dist, len);
    out += len;
    return CONTINUE;
}

template <bool Ascii>
int decode(Input &in, dcl_write_fn write, uint8_t *obuf, unsigned k) {
    uint8_t *out = obuf + WINDOW;
    uint8_t *flushed = out;
    // Bytes before this were never output.
    const uint8_t *valid = out;
    uint8_t *const out_limit = obuf + OUT_LIMIT;
    uint64_t bitbuf = 0;
    int bitsleft = 0;
    int result;
    for (;;) {
        if (out >= out_limit) {
            push(write, flushed, out);
            memcpy(obuf, out - WINDOW, WINDOW);
            out = obuf + WINDOW;
            flushed = out;
            valid = obuf;
        }
        if (in.end - in.next < IN_MARGIN && !in.eof) top_up(in);
        if (in.end - in.next >= IN_MARGIN) {
            const uint8_t *const in_fast_end = in.end - IN_MARGIN;
            uint8_t *next = in.next;
            do {
                // Branchless refill to 56-63 bits; the bits of a partly taken
                // byte are ORed in again, unchanged, by the next refill.
                bitbuf |= load64(next) << bitsleft;
                next += (63 - bitsleft) >> 3;
                bitsleft |= 56;
                result = token<Ascii, false>(bitbuf, bitsleft, out, valid, k);
                if (result != CONTINUE) goto done;
            } while (next <= in_fast_end && out < out_limit);
            in.next = next;
            bitbuf &= (uint64_t(1) << bitsleft) - 1;
            continue;
        }
        // The input has ended and fewer than a word of it is left.
        while (bitsleft < 56 && in.next < in.end) {
            bitbuf |= uint64_t(*in.next++) << bitsleft;
            bitsleft += 8;
        }
        result = token<Ascii, true>(bitbuf, bitsleft, out, valid, k);
        if (result != CONTINUE) goto done;
    }
done:
    push(write, flushed, out);
    return result;
}

}  // namespace

int dcl_explode(dcl_read_fn read_fn, dcl_write_fn write_fn, char *work_area) {
    uint8_t *const work = reinterpret_cast<uint8_t *>(work_area);
    unsigned short size = IN_SIZE;
    unsigned got = read_fn(work_area, &size);
    if (got > IN_SIZE) got = IN_SIZE;
    if (got <= 4) return DCL_SHORT_INPUT;
    const unsigned k = work[1];
    if (k < 4 || k > 6) return DCL_BAD_DICT;
    if (work[0] > 1) return DCL_BAD_MODE;

    Input in{read_fn, work, work + 2, work + got, false};
    uint8_t *const obuf = work + IN_SIZE;
    return work[0] ? decode<true>(in, write_fn, obuf, k) : decode<false>(in, write_fn, obuf, k);
}
