// The words of the system's reason for a failed call: the host layer leaves
// an errno-like code behind every call that fails (on Windows it maps the
// system's error onto one), and this tells it as the system would.
#pragma once
#include <string>

// A code of the host layer's own, beside the system's: what was opened to
// be read as a file is a device, a FIFO or a socket, which the tools never
// read (the system has no code that says so).
constexpr int HOST_ERROR_NOT_REGULAR = 0x7f00;
// What a name reaches now is not the file found under it earlier: another
// was put in its place.
constexpr int HOST_ERROR_REPLACED = 0x7f01;
// A file or directory is not made under a name that on this host reaches a
// device or a stream (reserved_names.h).
constexpr int HOST_ERROR_DEVICE_NAME = 0x7f02;
constexpr int HOST_ERROR_STREAM_NAME = 0x7f03;
// On Windows, a system error that has no code of the C library's: this
// plus the system's own number, told in the system's own words.
constexpr int HOST_ERROR_SYSTEM = 0x10000;

// "Permission denied", "No space left on device", ...; never empty.
std::string host_error_text(int code);
