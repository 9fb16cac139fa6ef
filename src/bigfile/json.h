// JSON text for the listing: names may hold any byte, so every byte from
// 0x80 up and every control byte is written as \u00XX of that byte, which
// keeps the document plain ASCII and lets a reader recover the bytes.
#pragma once
#include <string>

std::string json_string(const std::string &bytes);
