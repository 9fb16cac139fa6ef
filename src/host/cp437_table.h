// The DOS code page 437, which a set's names are written in: 0x00-0x7F are
// ASCII, and this table gives the Unicode code point of each byte from 0x80
// up. The host layer names files through it where the host names files in
// Unicode; the set format reads and writes names through it.
#pragma once
#include <cstdint>

extern const uint16_t host_cp437_high_half[128];
