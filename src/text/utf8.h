// UTF-8, read and written in one place: the names bigfile shows, matches
// and turns into code page 437, and the names the Windows host layer makes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The length (1 to 4) of the well-formed UTF-8 character that begins at p,
// with its code point in *code_point; 0 when none begins there (a stray
// byte, an overlong form, a surrogate half, past U+10FFFF, or cut off by
// the `available` bytes). A NUL is never part of a longer character, so a
// NUL-terminated string may pass its length or more.
size_t utf8_decode(const char *p, size_t available, uint32_t *code_point);

// Appends the code point (at most U+10FFFF) in UTF-8.
void utf8_append(std::string *out, uint32_t code_point);
