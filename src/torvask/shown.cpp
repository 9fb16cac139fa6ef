/*
 * On a terminal, masks control bytes in a static copy; the unsigned cast keeps bytes from 0x80 up
 * intact.
 */
#include "torvask/shown.h"

#include <string>

#include "host/process.h"

const char *shown(const char *name) {
    static const bool terminal = host_is_terminal(stdout);
    if (!terminal) return name;
    static std::string copy;
    copy = name;
    for (char &c : copy)
        if ((unsigned char)c < 0x20 || c == 0x7F) c = '?';
    return copy.c_str();
}
