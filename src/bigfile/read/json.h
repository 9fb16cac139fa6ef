// JSON text for the listing. A string of bytes that may be in any code page
// is written with every byte from 0x80 up and every control byte as \u00XX
// of that byte, which keeps the document plain ASCII and lets a reader
// recover the bytes. A stored name is written as the UTF-8 text of its code
// page 437 reading, or with raw_names as such bytes.
#pragma once
#include <string>

std::string json_string(const std::string &bytes);
std::string json_name(const std::string &stored, bool raw_names);
