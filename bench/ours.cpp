#include "ours.h"

#include <cstring>

#include "dcl/explode.h"

// The decoder's callbacks get no context pointer, so the stream they serve
// lives here.
static const uint8_t *src;
static size_t src_left;
static uint8_t *dst;
static size_t dst_cap;
static size_t dst_len;
static std::vector<uint8_t> *dst_grow;

alignas(64) static char work_area[DCL_WORK_AREA_SIZE];

static unsigned ours_read(char *buf, unsigned short *size) {
    size_t n = *size < src_left ? *size : src_left;
    memcpy(buf, src, n);
    src += n;
    src_left -= n;
    return static_cast<unsigned>(n);
}

static void ours_write(char *buf, unsigned short *size) {
    size_t n = *size;
    if (dst_grow) {
        dst_grow->insert(dst_grow->end(), buf, buf + n);
    } else if (dst_len + n <= dst_cap) {
        memcpy(dst + dst_len, buf, n);
    } else if (dst_len < dst_cap) {
        memcpy(dst + dst_len, buf, dst_cap - dst_len);
    }
    dst_len += n;
}

int ours_explode(const uint8_t *in, size_t n, uint8_t *out, size_t cap, size_t *out_len) {
    src = in;
    src_left = n;
    dst = out;
    dst_cap = cap;
    dst_len = 0;
    dst_grow = nullptr;
    int rc = dcl_explode(ours_read, ours_write, work_area);
    *out_len = dst_len;
    if (rc == DCL_OK && dst_len > cap) return -1;
    return rc;
}

int ours_explode_grow(const uint8_t *in, size_t n, std::vector<uint8_t> *out) {
    src = in;
    src_left = n;
    dst = nullptr;
    dst_cap = 0;
    dst_len = 0;
    dst_grow = out;
    int rc = dcl_explode(ours_read, ours_write, work_area);
    dst_grow = nullptr;
    return rc;
}
