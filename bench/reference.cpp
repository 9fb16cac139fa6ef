/*
 * Runs the reference coders over memory: each entry point fills a stream record on its stack, and
 * thin callbacks with each library's signature pass it to take and put, which hold the shared
 * copying logic. Output goes to a growing vector or a fixed buffer, chosen by whether grow is set.
 * The StormLib calls share one static work buffer, so they must not overlap.
 */
#include "reference.h"

#include <cstring>

extern "C" {
#include <libdynamite.h>

// StormLib's header leaves the streaming coders undeclared; these match the
// symbols the library exports.
unsigned int implode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                     void (*write_buf)(char *buf, unsigned int *size, void *param),
                     char *work_buf, void *param, unsigned int *type, unsigned int *dsize);
// Declared by hand, so a wrong parameter type would still link: C symbols carry no types. The
// sizes here are unsigned int, unlike our decoder's unsigned short.
unsigned int explode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                     void (*write_buf)(char *buf, unsigned int *size, void *param),
                     char *work_buf, void *param);
}

namespace {

// Both libraries take a context pointer, so one struct serves all of them.
struct stream {
    const uint8_t *in;
    size_t in_left;
    uint8_t *out;
    size_t cap;
    size_t len;
    std::vector<uint8_t> *grow;  // set when the output is unbounded
};

// Generous and zeroed: neither coder needs more than about 36 KB.
alignas(64) char storm_work[65536];

void put(stream *s, const void *buf, size_t n) {
    if (s->grow) {
        const uint8_t *p = static_cast<const uint8_t *>(buf);
        s->grow->insert(s->grow->end(), p, p + n);
    } else if (s->len + n <= s->cap) {
        memcpy(s->out + s->len, buf, n);
    } else if (s->len < s->cap) {
        memcpy(s->out + s->len, buf, s->cap - s->len);
    }
    // Advances past cap as well, so len ends as the full decoded length: with cap 4 and len 3, n =
    // 6 stores 1 byte and leaves 9.
    s->len += n;
}

size_t take(stream *s, void *buf, size_t want) {
    // Once the input is used up this gives 0, which is how the readers report its end.
    size_t n = want < s->in_left ? want : s->in_left;
    memcpy(buf, s->in, n);
    s->in += n;
    s->in_left -= n;
    return n;
}

unsigned int storm_read(char *buf, unsigned int *size, void *param) {
    return static_cast<unsigned>(take(static_cast<stream *>(param), buf, *size));
}

void storm_write(char *buf, unsigned int *size, void *param) {
    put(static_cast<stream *>(param), buf, *size);
}

size_t dyn_read(void *buf, size_t size, void *cookie) {
    return take(static_cast<stream *>(cookie), buf, size);
}

size_t dyn_write(void *buf, size_t size, void *cookie) {
    put(static_cast<stream *>(cookie), buf, size);
    // Claims the whole size even when put stored less, so that a full buffer does not look like a
    // short write.
    return size;
}

}  // namespace

int storm_implode(const uint8_t *data, size_t size, int coding, unsigned dict_size,
                  std::vector<uint8_t> *out) {
    out->clear();
    stream s{data, size, nullptr, 0, 0, out};
    unsigned type = static_cast<unsigned>(coding);
    unsigned dsize = dict_size;
    return static_cast<int>(implode(storm_read, storm_write, storm_work, &s, &type, &dsize));
}

int storm_explode(const uint8_t *in, size_t n, uint8_t *out, size_t cap, size_t *out_len) {
    stream s{in, n, out, cap, 0, nullptr};
    int rc = static_cast<int>(explode(storm_read, storm_write, storm_work, &s));
    *out_len = s.len;
    if (rc == 0 && s.len > cap) return -1;
    return rc;
}

int storm_explode_grow(const uint8_t *in, size_t n, std::vector<uint8_t> *out) {
    out->clear();
    stream s{in, n, nullptr, 0, 0, out};
    return static_cast<int>(explode(storm_read, storm_write, storm_work, &s));
}

int dynamite_explode_buffer(const uint8_t *in, size_t n, uint8_t *out, size_t cap,
                            size_t *out_len) {
    stream s{in, n, out, cap, 0, nullptr};
    int rc = static_cast<int>(dynamite_explode(dyn_read, dyn_write, &s));
    *out_len = s.len;
    if (rc == 0 && s.len > cap) return -1;
    return rc;
}
