#include "host/error_text.h"

#include <cstring>

std::string host_error_text(int code) {
    // Each failure is told on the thread that prints it; the words come
    // from the C library's table (the same codes on Windows, where the
    // layer maps the system's errors onto them).
    if (code == HOST_ERROR_NOT_REGULAR) return "Not a regular file";
    if (code == HOST_ERROR_REPLACED) return "Replaced since it was found";
    const char *text = strerror(code);
    if (!text || !*text) return "error " + std::to_string(code);
    return text;
}
