// The byte layout of a big-file set, shared by the readers and the writer.
// All integers are little-endian; there is no signature, entry count,
// uncompressed size or checksum anywhere.
//
//   header (wholly in NAME.000):
//     directory count   2 bytes, signed (0 or below: none; at most 64)
//     directory names   count NUL-terminated strings, each at most 259 chars
//   entries, back to back up to the end of the last big file:
//     directory index   1 byte (0: current directory; 1-128: list entry)
//     file name         NUL-terminated, at most 12 chars
//     compressed length 4 bytes, signed
//     compressed data   that many bytes; may run on into the next big file
//
// A big file may end after the header, between entries, after an entry's
// compressed length or anywhere in its data, and may be empty; an entry's
// three header fields lie wholly in one big file.
#pragma once
#include <cstdint>

constexpr int LAYOUT_MAX_DIRECTORIES = 64;
constexpr int LAYOUT_DIRECTORY_NAME_CAPACITY = 260;  // 259 characters and the NUL
constexpr int LAYOUT_FILE_NAME_CAPACITY = 13;        // 12 characters and the NUL
constexpr int LAYOUT_PATH_CAPACITY = 260;            // destination path and its NUL
constexpr int LAYOUT_COUNT_BYTES = 2;
constexpr int LAYOUT_LENGTH_BYTES = 4;
constexpr int LAYOUT_MAX_BIG_FILES = 1000;

inline int16_t layout_get16(const unsigned char *p) { return (int16_t)(uint16_t)(p[0] | p[1] << 8); }
inline int32_t layout_get32(const unsigned char *p) {
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}
inline void layout_put16(unsigned char *p, int16_t v) {
    p[0] = (unsigned char)((uint16_t)v & 0xFF);
    p[1] = (unsigned char)((uint16_t)v >> 8);
}
inline void layout_put32(unsigned char *p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(((uint32_t)v >> (8 * i)) & 0xFF);
}
