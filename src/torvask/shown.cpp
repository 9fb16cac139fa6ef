#include "torvask/shown.h"

#include <unistd.h>

#include <string>

const char *shown(const char *name) {
    static const bool terminal = isatty(1) == 1;
    if (!terminal) return name;
    static std::string copy;
    copy = name;
    for (char &c : copy)
        if ((unsigned char)c < 0x20 || c == 0x7F) c = '?';
    return copy.c_str();
}
