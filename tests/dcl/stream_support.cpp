/*
 * Runs decoders over streams held in memory and builds such streams by hand along with the output
 * they stand for. Each run puts its input, read position and output in one context object, which
 * the decoder hands back to a read and a write callback; the read callback returns 0 at the end of
 * the input. The main decoder's runs share one work area, so they must not overlap in time, while
 * the reference coders get fresh state on each call. StreamWriter works apart from these: tokens
 * go through its bit buffer into the stream while the expected output grows beside it.
 */
#include "stream_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "dcl/explode.h"
#include "dcl/format.h"

#include "reference_coders.h"

#if TORVASK_REFERENCE_CODERS
extern "C" {
// Declared by hand with C linkage. Sizes are unsigned int here but unsigned short for the main
// decoder, so the two sets of callbacks cannot be exchanged.
unsigned int implode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                     void (*write_buf)(char *buf, unsigned int *size, void *param),
                     char *work_buf, void *param, unsigned int *type, unsigned int *dsize);
unsigned int explode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                     void (*write_buf)(char *buf, unsigned int *size, void *param),
                     char *work_buf, void *param);
}
extern "C" {
#include <libdynamite.h>
}
#endif

namespace {

// Context of both callbacks in one run: feed_read uses the position and delivery state, sink_write
// only the sink.
struct Feed {
    const Bytes *data;
    size_t pos;
    Delivery how;
    std::mt19937 rng;
    unsigned calls;
    bool ended;
    bool read_after_end;
    Bytes sink;
};

unsigned feed_read(char *buf, unsigned short *size, void *ctx) {
    Feed &feed = *static_cast<Feed *>(ctx);
    // Tested before this call can set ended itself, so only a further read after the one that
    // returned 0 is noted.
    if (feed.ended) feed.read_after_end = true;
    size_t n = std::min<size_t>(*size, feed.data->size() - feed.pos);
    size_t limit = feed.calls == 0 ? feed.how.first : feed.how.chunk;
    // The limit > 0 test keeps the range 1..limit valid, and the lower bound of 1 keeps a random
    // piece from looking like the end of input.
    if (feed.calls > 0 && feed.how.random_chunks && limit > 0)
        limit = std::uniform_int_distribution<size_t>(1, limit)(feed.rng);
    if (limit > 0) n = std::min(n, limit);
    // An empty vector may give a null pointer, which memcpy must not get even for 0 bytes.
    if (n > 0) memcpy(buf, feed.data->data() + feed.pos, n);
    feed.pos += n;
    feed.calls++;
    if (n == 0) feed.ended = true;
    return unsigned(n);
}

void sink_write(char *buf, unsigned short *size, void *ctx) {
    Bytes &sink = static_cast<Feed *>(ctx)->sink;
    sink.insert(sink.end(), buf, buf + *size);
}

// Kept across runs on purpose: a run must not depend on a clean work area.
// On the heap and of the exact size, so that the sanitizer sees any overrun.
std::vector<char> work_area(DCL_WORK_AREA_SIZE, '\x5A');

#if TORVASK_REFERENCE_CODERS
// Context for the reference coders; unlike Feed it delivers as much as is asked for.
struct RefIo {
    const Bytes *in;
    size_t pos;
    Bytes out;
};

unsigned int ref_read(char *buf, unsigned int *size, void *param) {
    auto *io = static_cast<RefIo *>(param);
    size_t n = std::min<size_t>(*size, io->in->size() - io->pos);
    if (n > 0) memcpy(buf, io->in->data() + io->pos, n);
    io->pos += n;
    return unsigned(n);
}

void ref_write(char *buf, unsigned int *size, void *param) {
    auto *io = static_cast<RefIo *>(param);
    io->out.insert(io->out.end(), buf, buf + *size);
}

size_t dyn_read(void *buf, size_t size, void *cookie) {
    auto *io = static_cast<RefIo *>(cookie);
    size_t n = std::min(size, io->in->size() - io->pos);
    if (n > 0) memcpy(buf, io->in->data() + io->pos, n);
    io->pos += n;
    return n;
}

size_t dyn_write(void *buf, size_t size, void *cookie) {
    auto *io = static_cast<RefIo *>(cookie);
    auto *p = static_cast<char *>(buf);
    io->out.insert(io->out.end(), p, p + size);
    // Returning the full size reports that everything was taken.
    return size;
}
#endif

}  // namespace

Decoded explode_bytes(const Bytes &stream, Delivery how) {
    // The generator starts from the same seed in each run, so random pieces repeat exactly and a
    // failure can be reproduced.
    Feed feed{&stream, 0, how, std::mt19937(12345), 0, false, false, {}};
    const dcl_result result = dcl_explode(feed_read, sink_write, work_area.data(), &feed);
    EXPECT_FALSE(feed.read_after_end) << "read again after the end of input";
    // Output written before an error is returned too, so tests can compare partial results.
    return {result, std::move(feed.sink)};
}

#if TORVASK_REFERENCE_CODERS
Bytes ref_implode(const Bytes &data, unsigned type, unsigned dict_size) {
    std::vector<char> work(65536, 0);
    RefIo io{&data, 0, {}};
    // The coder takes these two by pointer, so it gets local copies.
    unsigned t = type, d = dict_size;
    unsigned r = implode(ref_read, ref_write, work.data(), &io, &t, &d);
    EXPECT_EQ(r, 0u);
    return io.out;
}

Decoded ref_explode(const Bytes &stream) {
    std::vector<char> work(65536, 0);
    RefIo io{&stream, 0, {}};
    unsigned r = explode(ref_read, ref_write, work.data(), &io);
    // The result code is passed on unchecked, so the caller has to compare it.
    return {int(r), io.out};
}

Decoded dynamite_explode_bytes(const Bytes &stream) {
    RefIo io{&stream, 0, {}};
    DynamiteResult r = dynamite_explode(dyn_read, dyn_write, &io);
    return {int(r), io.out};
}
#else
// Never reached: the tests that need them skip first.
Bytes ref_implode(const Bytes &, unsigned, unsigned) {
    ADD_FAILURE() << "no reference encoder in this build";
    return {};
}
Decoded ref_explode(const Bytes &) {
    ADD_FAILURE() << "no reference decoder in this build";
    return {-1, {}};
}
Decoded dynamite_explode_bytes(const Bytes &) {
    ADD_FAILURE() << "no reference decoder in this build";
    return {-1, {}};
}
#endif

// Spaces may stand anywhere, even inside a pair; other characters must be hex digits. "0F a1"
// gives 0x0F, 0xA1. A lone last digit adds no byte.
Bytes from_hex(const std::string &hex) {
    Bytes out;
    unsigned v = 0, digits = 0;
    for (char c : hex) {
        if (c == ' ') continue;
        v = v * 16 + unsigned(isdigit(c) ? c - '0' : tolower(c) - 'a' + 10);
        if (++digits == 2) {
            out.push_back(uint8_t(v));
            v = digits = 0;
        }
    }
    return out;
}

// A file that cannot be opened gives an empty result, just like an empty file.
Bytes read_file(const char *path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The two header bytes go straight into the stream, so total_bits starts at 0 after them.
StreamWriter::StreamWriter(unsigned mode_, unsigned dict_byte_)
    : mode(mode_), dict_byte(dict_byte_), stream{uint8_t(mode_), uint8_t(dict_byte_)} {}

// Lowest bit first, filling each byte from its low end: bits(1, 1) and then bits(5, 3) leave 1 +
// (5 << 1) = 11 in the buffer with 4 bits used.
void StreamWriter::bits(uint32_t value, unsigned n) {
    for (unsigned i = 0; i < n; i++) {
        bitbuf |= uint64_t((value >> i) & 1) << bitcount;
        if (++bitcount == 8) {
            stream.push_back(uint8_t(bitbuf));
            bitbuf = 0;
            bitcount = 0;
        }
    }
    total_bits += n;
}

void StreamWriter::literal(uint8_t byte) {
    bits(0, 1);
    if (mode == 0) {
        bits(byte, 8);
    } else {
        const dcl_code c = DCL_LITERAL_CODES[byte];
        bits(c.field, c.len);
    }
    expected.push_back(byte);
    token_ends.emplace_back(total_bits, expected.size());
}

// Writes the flag as well as the code, for matches and the end alike. With base 12 and 2 extra
// bits a code takes 12 to 15, and 14 writes the extra value 2. A value no code covers fails the
// test and writes nothing.
static void length_code(StreamWriter &w, unsigned value) {
    for (size_t c = 0; c < DCL_LENGTH_CODES.size(); c++) {
        const unsigned base = DCL_LENGTH_BASE[c], extra = DCL_LENGTH_EXTRA[c];
        if (value >= base && value < base + (1u << extra)) {
            w.bits(1, 1);
            w.bits(DCL_LENGTH_CODES[c].field, DCL_LENGTH_CODES[c].len);
            w.bits(value - base, extra);
            return;
        }
    }
    ADD_FAILURE() << "no length code for " << value;
}

void StreamWriter::match(unsigned length, unsigned distance) {
    length_code(*this, length);
    const unsigned low = length == 2 ? 2 : dict_byte;
    // Distances count from 1 but are stored from 0. With 6 low bits, distance 100 becomes 99:
    // symbol 1 and low bits 35.
    const unsigned d = distance - 1;
    const dcl_code c = DCL_DISTANCE_CODES[d >> low];
    bits(c.field, c.len);
    bits(d & ((1u << low) - 1), low);
    // Past the start of the output the bytes are undefined: the decoder must
    // stop before this match, with the output so far.
    if (distance > expected.size()) {
        // Only the first such match counts. Its bits are already in the stream, but it adds
        // neither output nor a token end.
        if (!stops_at) stops_at = expected.size();
        return;
    }
    // Byte by byte so that a match can overlap itself: after "ab", distance 2 and length 5 add
    // "ababa".
    for (unsigned i = 0; i < length; i++) expected.push_back(expected[expected.size() - distance]);
    token_ends.emplace_back(total_bits, expected.size());
}

void StreamWriter::end() { length_code(*this, DCL_END_VALUE); }

// Works on a copy, so one writer can be finished with either padding or written to further. With 3
// bits used, pad bit 1 sets bits 3 to 7; a full last byte gets no padding.
Bytes StreamWriter::finish(unsigned pad_bit) const {
    Bytes out = stream;
    if (bitcount > 0) out.push_back(uint8_t(bitbuf | (pad_bit ? 0xFFu << bitcount : 0u)));
    return out;
}
