// The words of the system's reason for a failed call: the host layer leaves
// an errno-like code behind every call that fails (on Windows it maps the
// system's error onto one), and this tells it as the system would.
#pragma once
#include <string>

// "Permission denied", "No space left on device", ...; never empty.
std::string host_error_text(int code);
