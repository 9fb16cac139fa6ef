/*
 * Turns a typed size into bytes and a count of bytes into text for a person. A typed size is tried
 * as plain digits first and as a scaled one second, and either must lie in the caller's range
 * before the result is stored, so a refusal leaves the caller's value as it was.
 */
#include "bigfile/byte_size.h"

#include <cstdio>

#include "bigfile/options.h"

// Digits, an optional "." and fraction, then k, M or G: whole bytes only.
static bool parse_scaled(std::string text, uint64_t *bytes) {
    // The length test leaves something before the letter: "1KiB" becomes "1K", while a bare "KiB"
    // keeps its B and is refused as a suffix.
    if (text.size() > 3 && text.compare(text.size() - 2, 2, "iB") == 0) text.resize(text.size() - 2);
    uint64_t unit;
    char suffix = text.empty() ? 0 : text.back();
    if (suffix == 'k' || suffix == 'K') unit = 1024;
    else if (suffix == 'M' || suffix == 'm') unit = 1024 * 1024;
    else if (suffix == 'G' || suffix == 'g') unit = 1024 * 1024 * 1024;
    else return false;
    std::string number = text.substr(0, text.size() - 1);
    size_t dot = number.find('.');
    std::string whole = number.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : number.substr(dot + 1);
    // 12 digits at most (10 for G) keep the product below 2^64.
    if (whole.empty() || (dot != std::string::npos && fraction.empty()) || whole.size() + fraction.size() > (unit >> 30 ? 10u : 12u))
        return false;
    // The number is held as an integer over a power of ten, so nothing is rounded: "1.5M" gives
    // digits 15 and scale 10, and 15 * 1048576 / 10 is 1572864.
    uint64_t digits = 0, scale = 1;
    for (char c : whole + fraction) {
        if (c < '0' || c > '9') return false;
        digits = digits * 10 + (uint64_t)(c - '0');
    }
    for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
    // "0.3k" would be 3072 / 10, which is 307.2 bytes, so it is refused.
    if (digits * unit % scale != 0) return false;
    *bytes = digits * unit / scale;
    return true;
}

bool parse_byte_size(const std::string &text, uint64_t low, uint64_t high, uint64_t *bytes) {
    unsigned long long plain;
    uint64_t v = 0;
    if (parse_number(text, 0, UINT64_MAX, &plain)) v = plain;
    else if (!parse_scaled(text, &v)) return false;
    if (v < low || v > high) return false;
    *bytes = v;
    return true;
}

std::string byte_size_text(double bytes) {
    char text[32];
    const double k = 1024;
    if (bytes >= k * k * k) snprintf(text, sizeof text, "%.2f GiB", bytes / (k * k * k));
    else if (bytes >= k * k) snprintf(text, sizeof text, "%.1f MiB", bytes / (k * k));
    else if (bytes >= k) snprintf(text, sizeof text, "%.1f KiB", bytes / k);
    else snprintf(text, sizeof text, "%.0f B", bytes);
    return text;
}
