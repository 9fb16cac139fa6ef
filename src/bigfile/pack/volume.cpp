#include "bigfile/pack/volume.h"

#include "bigfile/byte_size.h"
#include "text/dos_path.h"

const char pack_floppy_names[] = "160k, 180k, 320k, 360k, 720k, 1.2M, 1.44M, 2.88M";

// A floppy's name is what its label said, not 1024 times the number: the
// 1.44M disk holds 2880 sectors of 512 bytes, not 1.44 * 1048576 bytes.
static const struct {
    const char *name;
    uint64_t bytes;
} floppies[] = {{"160k", 163840},  {"180k", 184320},   {"320k", 327680},   {"360k", 368640},
                {"720k", 737280},  {"1.2M", 1228800},  {"1.44M", 1457664}, {"2.88M", 2949120}};

bool parse_volume_size(const std::string &text, uint64_t low, uint64_t high, uint64_t *bytes) {
    for (const auto &f : floppies)
        if (dos_same_in_any_case(text, f.name)) {
            if (f.bytes < low || f.bytes > high) return false;
            *bytes = f.bytes;
            return true;
        }
    return parse_byte_size(text, low, high, bytes);
}
