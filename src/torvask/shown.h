// Names as the run's messages show them.
#pragma once

// The name itself, byte for byte, when standard output is not a terminal;
// on a terminal, a copy with the control bytes (0x00-0x1F, 0x7F) shown as
// "?", so that a set cannot drive the terminal. The copy lasts until the
// next call.
const char *shown(const char *name);
