// A set's names are bytes of the DOS code page 437: 0x00-0x7F as ASCII, and
// 0x80-0xFF letters with accents, Greek letters, box drawing and symbols.
// These turn them into UTF-8 for a host that names files in UTF-8 (or in
// Unicode, as Windows does), and back.
#pragma once
#include <cstdint>
#include <string>

// The Unicode code point of each byte from 0x80 up.
extern const uint16_t cp437_high_half[128];

// The code page's byte for a code point, or -1 when it has none.
int cp437_byte(uint32_t code_point);

// The stored name's bytes read as code page 437, in UTF-8.
std::string cp437_to_utf8(const std::string &stored);

// A UTF-8 name in code page 437. False when the name is not UTF-8 or a
// character has no form in the code page; *bad (when given) then holds the
// first such character as it stood (or the stray byte).
bool utf8_to_cp437(const std::string &utf8, std::string *stored, std::string *bad = nullptr);
