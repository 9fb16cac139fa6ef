/* A C program of libdcl's users: compresses its data in each coding and
 * level, the data read from the file it is given (or its own text without
 * one), decodes each stream again through the read and write functions, a
 * few bytes at a time, and says whether every one came back. Built against
 * the installed library, statically and shared, by pkg-config and by
 * find_package(dcl) (scripts/test), and in the tree as a test. */
#include <dcl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct pieces {
    const unsigned char *at;
    size_t left;
};

/* Hands out 3 bytes at a time, as a pipe might. */
static size_t read_pieces(void *ctx, void *buf, size_t size) {
    struct pieces *in = ctx;
    size_t n = size < 3 ? size : 3;
    if (n > in->left) n = in->left;
    memcpy(buf, in->at, n);
    in->at += n;
    in->left -= n;
    return n;
}

struct gathered {
    unsigned char *bytes;
    size_t len, room;
};

static int write_gathered(void *ctx, const void *buf, size_t size) {
    struct gathered *out = ctx;
    if (out->len + size > out->room) return 1;
    memcpy(out->bytes + out->len, buf, size);
    out->len += size;
    return 0;
}

static unsigned char *read_file(const char *path, size_t *size) {
    FILE *f = fopen(path, "rb");
    unsigned char *data = NULL;
    size_t room = 0;
    *size = 0;
    if (!f) return NULL;
    for (;;) {
        if (*size == room) {
            unsigned char *more = realloc(data, room = room * 2 + 4096);
            if (!more) break;
            data = more;
        }
        size_t n = fread(data + *size, 1, room - *size, f);
        if (n == 0) break;
        *size += n;
    }
    fclose(f);
    return data;
}

int main(int argc, char **argv) {
    static const char text[] = "the program's own text, to round-trip when it is given no file; "
                               "the program's own text, to round-trip when it is given no file.";
    size_t size = sizeof text - 1;
    unsigned char *data = argc > 1 ? read_file(argv[1], &size) : (unsigned char *)text;
    if (!data && size) {
        fprintf(stderr, "roundtrip: cannot read %s\n", argv[1]);
        return 1;
    }
    size_t bound = dcl_implode_bound(size);
    unsigned char *stream = malloc(bound);
    struct gathered back = {malloc(size + 1), 0, size};
    int failures = 0;
    if (!stream || !back.bytes) {
        fputs("roundtrip: out of memory\n", stderr);
        return 1;
    }
    for (int coding = DCL_CODING_BINARY; coding <= DCL_CODING_ASCII; ++coding)
        for (int level = DCL_LEVEL_FAST; level <= DCL_LEVEL_BEST; ++level) {
            size_t len = 0;
            dcl_result r = dcl_implode_buffer(data, size, stream, bound, &len, (dcl_coding)coding, DCL_DICT_4K,
                                              (dcl_level)level);
            struct pieces in = {stream, len};
            back.len = 0;
            if (r == DCL_OK) r = dcl_explode_stream(read_pieces, &in, write_gathered, &back);
            if (r != DCL_OK || back.len != size || memcmp(back.bytes, data, size) != 0) {
                printf("coding %d level %d: %s\n", coding, level, r == DCL_OK ? "other bytes" : dcl_result_words(r));
                ++failures;
            } else {
                printf("coding %d level %d: %lu bytes -> %lu -> %lu\n", coding, level, (unsigned long)size,
                       (unsigned long)len, (unsigned long)back.len);
            }
        }
    free(stream);
    free(back.bytes);
    if (data != (unsigned char *)text) free(data);
    printf("libdcl %s (header %s, ABI %d): %s\n", dcl_version(), DCL_VERSION_STRING, DCL_ABI_VERSION,
           failures ? "FAILED" : "every stream came back");
    return failures != 0 || strcmp(dcl_version(), DCL_VERSION_STRING) != 0;
}
