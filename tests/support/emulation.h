// Whether the tools under test run under a user-mode emulator (the tests of
// a cross build for another Linux machine). There some limits and facilities
// fall on the emulator, not on the tool.
#pragma once

#ifdef TORVASK_TOOLS_EMULATED
inline constexpr bool tools_emulated = true;
#else
inline constexpr bool tools_emulated = false;
#endif
