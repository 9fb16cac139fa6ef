/*
 * Runs a compressed stream through one of several decoders and returns its output, or nothing if
 * the decoder reports an error. Each decoder pulls input and pushes output through callbacks of
 * its own signature; thin adapters map them all onto one Pipe, passed as the opaque context. When
 * the reference coders are not built in, their two functions become stubs that fail the test.
 */
#include "oracles.h"

#include <cstring>
#include <fstream>
#include <iterator>

#if TORVASK_REFERENCE_CODERS
extern "C" {
#include <libdynamite.h>
}
#endif

#include "dcl/explode.h"

#if TORVASK_REFERENCE_CODERS
extern "C" {
// Declared by hand with C linkage; the sizes are unsigned int here, while our own decoder's
// callbacks take unsigned short, hence the separate adapters.
unsigned int explode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                     void (*write_buf)(char *buf, unsigned int *size, void *param), char *work_buf,
                     void *param);
}
#endif

namespace {

// The input is only borrowed: the vector behind it must outlive the decoding call. The output is
// owned.
struct Pipe {
    const uint8_t *in;
    size_t left;
    Bytes out;
};

// Gives out at most what is left and moves on, so a request of 100 with 30 left returns 30 and the
// next one returns 0, which marks the end of input.
size_t pull(Pipe &p, void *buf, size_t n) {
    if (n > p.left) n = p.left;
    std::memcpy(buf, p.in, n);
    p.in += n;
    p.left -= n;
    return n;
}

#if TORVASK_REFERENCE_CODERS
unsigned storm_read(char *buf, unsigned *size, void *param) {
    return static_cast<unsigned>(pull(*static_cast<Pipe *>(param), buf, *size));
}
void storm_write(char *buf, unsigned *size, void *param) {
    auto &p = *static_cast<Pipe *>(param);
    p.out.insert(p.out.end(), buf, buf + *size);
}

size_t dyn_read(void *buf, size_t size, void *cookie) {
    return pull(*static_cast<Pipe *>(cookie), buf, size);
}
size_t dyn_write(void *buf, size_t size, void *cookie) {
    auto &p = *static_cast<Pipe *>(cookie);
    p.out.insert(p.out.end(), static_cast<uint8_t *>(buf), static_cast<uint8_t *>(buf) + size);
    // Reports the whole block as taken.
    return size;
}
#endif

unsigned ours_read(char *buf, unsigned short *size, void *ctx) {
    return static_cast<unsigned>(pull(*static_cast<Pipe *>(ctx), buf, *size));
}
void ours_write(char *buf, unsigned short *size, void *ctx) {
    auto &p = *static_cast<Pipe *>(ctx);
    p.out.insert(p.out.end(), buf, buf + *size);
}

Bytes padded(const Bytes &s) {
    Bytes p = s;
    p.push_back(0);
    return p;
}

} // namespace

#if TORVASK_REFERENCE_CODERS
std::optional<Bytes> storm_decode(const Bytes &stream) {
    // The padded copy needs a name, because the Pipe points into it until the decoder returns.
    const Bytes s = padded(stream);
    std::vector<char> work(65536, 0);
    Pipe p{s.data(), s.size(), {}};
    if (explode(storm_read, storm_write, work.data(), &p) != 0) return std::nullopt;
    return p.out;
}

std::optional<Bytes> dynamite_decode(const Bytes &stream) {
    // This decoder gets the stream as it is, without the padding byte.
    Pipe p{stream.data(), stream.size(), {}};
    if (dynamite_explode(dyn_read, dyn_write, &p) != DYNAMITE_SUCCESS) return std::nullopt;
    return p.out;
}
#else
// Never reached: the comparisons are skipped first.
std::optional<Bytes> storm_decode(const Bytes &) {
    ADD_FAILURE() << "no reference decoder in this build";
    return std::nullopt;
}
std::optional<Bytes> dynamite_decode(const Bytes &) {
    // ADD_FAILURE records the failure but does not leave the function, so a value must still be
    // returned.
    ADD_FAILURE() << "no reference decoder in this build";
    return std::nullopt;
}
#endif

std::optional<Bytes> ours_decode(const Bytes &stream) {
    const Bytes s = padded(stream);
    std::vector<char> work(DCL_WORK_AREA_SIZE, 0);
    Pipe p{s.data(), s.size(), {}};
    if (dcl_explode(ours_read, ours_write, work.data(), &p) != DCL_OK) return std::nullopt;
    return p.out;
}

Bytes read_file(const char *path, size_t max) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened yields an empty vector, which callers can take as missing; max cuts the
    // data only after the whole file has been read.
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() > max) b.resize(max);
    return b;
}
