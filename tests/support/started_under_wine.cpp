// Under wine the runner (cmake/wine-run) must tell a start that wine
// refused, which ends before any code of the program runs, from a test
// program that fails by itself. Every test program says that it began by
// creating the file TORVASK_WINE_STARTED names, before the other static
// constructors (the highest priority there is), so that nothing of its own
// can fail first. The name is looked up in the narrow form, which the
// runner finds in the program's bytes.
#include <windows.h>

__attribute__((constructor(101))) static void say_started() {
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("TORVASK_WINE_STARTED", path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}
