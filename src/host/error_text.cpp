#include "host/error_text.h"

#include <cstring>

#include "host/platform.h"
#include "host/reserved_names.h"

std::string host_error_text(int code) {
    // Each failure is told on the thread that prints it; the words come
    // from the C library's table (the same codes on Windows, where the
    // layer maps the system's errors onto them).
    if (code == HOST_ERROR_NOT_REGULAR) return "Not a regular file";
    if (code == HOST_ERROR_REPLACED) return "Replaced since it was found";
    if (code == HOST_ERROR_DEVICE_NAME) return host_name_fault_words(HOST_NAME_DEVICE);
    if (code == HOST_ERROR_STREAM_NAME) return host_name_fault_words(HOST_NAME_STREAM);
    std::string words;
    if (code >= HOST_ERROR_SYSTEM && host_system_error_text(code - HOST_ERROR_SYSTEM, &words)) return words;
    const char *text = strerror(code);
    if (!text || !*text) return "error " + std::to_string(code);
    return text;
}
