#include "bigfile/pack/volume.h"

#include "bigfile/options.h"
#include "text/dos_path.h"

const char pack_floppy_names[] = "160k, 180k, 320k, 360k, 720k, 1.2M, 1.44M, 2.88M";

// A floppy's name is what its label said, not 1024 times the number: the
// 1.44M disk holds 2880 sectors of 512 bytes, not 1.44 * 1048576 bytes.
static const struct {
    const char *name;
    uint64_t bytes;
} floppies[] = {{"160k", 163840},  {"180k", 184320},   {"320k", 327680},   {"360k", 368640},
                {"720k", 737280},  {"1.2M", 1228800},  {"1.44M", 1457664}, {"2.88M", 2949120}};

// Digits, an optional "." and fraction, then k or M: whole bytes only.
static bool parse_scaled(const std::string &text, uint64_t *bytes) {
    uint64_t unit;
    char suffix = text.empty() ? 0 : text.back();
    if (suffix == 'k' || suffix == 'K') unit = 1024;
    else if (suffix == 'M' || suffix == 'm') unit = 1024 * 1024;
    else return false;
    std::string number = text.substr(0, text.size() - 1);
    size_t dot = number.find('.');
    std::string whole = number.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : number.substr(dot + 1);
    // 12 digits at most keep the product below 2^64.
    if (whole.empty() || (dot != std::string::npos && fraction.empty()) || whole.size() + fraction.size() > 12)
        return false;
    uint64_t digits = 0, scale = 1;
    for (char c : whole + fraction) {
        if (c < '0' || c > '9') return false;
        digits = digits * 10 + (uint64_t)(c - '0');
    }
    for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
    if (digits * unit % scale != 0) return false;
    *bytes = digits * unit / scale;
    return true;
}

bool parse_volume_size(const std::string &text, uint64_t low, uint64_t high, uint64_t *bytes) {
    unsigned long long plain;
    if (parse_number(text, low, high, &plain)) {
        *bytes = plain;
        return true;
    }
    uint64_t v = 0;
    bool named = false;
    for (const auto &f : floppies)
        if (dos_same_in_any_case(text, f.name)) {
            v = f.bytes;
            named = true;
        }
    if (!named && !parse_scaled(text, &v)) return false;
    if (v < low || v > high) return false;
    *bytes = v;
    return true;
}
