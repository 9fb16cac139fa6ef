/*
 * Judges a DOS path by the names of its levels alone, asking nothing of the file system. The path
 * is turned into the bytes the tree reads names as, its drive is skipped, and the levels are
 * tested from left to right; the first one at fault decides the answer. The last two functions
 * turn that answer into words for a message or into an error code.
 */
#include "host/reserved_names.h"

#include <string>

#include "text/dos_path.h"
#include "host/dos_tree.h"
#include "host/error_text.h"
#include "host/platform.h"
#include "host/system.h"

// Windows compares the part before the first dot (or ':'), its trailing
// spaces dropped, so every extension, and dots or spaces at the end, reach
// the device.
bool host_device_name(std::string_view level) {
    std::string_view base = level.substr(0, level.find_first_of(".:"));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (const char *word : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (dos_same_in_any_case(base, word)) return true;
    // A bare "COM" or "LPT" is an ordinary name, and from here on both substr calls stay in range.
    if (base.size() < 4) return false;
    std::string_view port = base.substr(0, 3);
    if (!dos_same_in_any_case(port, "COM") && !dos_same_in_any_case(port, "LPT")) return false;
    std::string_view number = base.substr(3);
    // One digit, and not 0: "COM1" is a port, "COM0" and "COM10" are not.
    if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
    // ¹ ² ³ in UTF-8.
    return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

host_name_fault host_reserved_dos_name(const dos_tree *tree, const char *dos_path) {
    if (!host_names_reserved) return HOST_NAME_WRITABLE;
    // Kept in a local until the return, since p, start and level all point into it.
    const std::string bytes = host_dos_bytes(tree->tool.names, dos_path);
    const char *p = dos_skip_drive(bytes.c_str());
    host_name_fault fault = HOST_NAME_WRITABLE;
    while (*p && fault == HOST_NAME_WRITABLE) {
        while (dos_is_separator(*p)) ++p;
        const char *start = p;
        while (*p && !dos_is_separator(*p)) ++p;
        std::string_view level(start, (size_t)(p - start));
        if (level.empty() || level == "." || level == "..") continue;
        // The device test goes first and itself stops at a ':', so "NUL:X" is told as a device and
        // "FILE:X" as a stream.
        if (host_device_name(level)) fault = HOST_NAME_DEVICE;
        else if (level.find(':') != std::string_view::npos) fault = HOST_NAME_STREAM;
    }
    return fault;
}

const char *host_name_fault_words(host_name_fault fault) {
    switch (fault) {
    case HOST_NAME_DEVICE: return "a device name on Windows";
    case HOST_NAME_STREAM: return "a ':' in a name on Windows";
    case HOST_NAME_WRITABLE: break;
    }
    return "";
}

int host_name_fault_error(host_name_fault fault) {
    return fault == HOST_NAME_DEVICE ? HOST_ERROR_DEVICE_NAME : fault == HOST_NAME_STREAM ? HOST_ERROR_STREAM_NAME : 0;
}
