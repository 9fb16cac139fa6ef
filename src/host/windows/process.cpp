#include "host/process.h"

#include <windows.h>
#include <shellapi.h>

#include <io.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "host/environment.h"
#include "host/host.h"
#include "host/windows/wide.h"

const char host_separator = '\\';

long host_process_id() { return (long)GetCurrentProcessId(); }

bool host_is_terminal(FILE *stream) {
    DWORD mode;
    return GetConsoleMode((HANDLE)_get_osfhandle(_fileno(stream)), &mode) != 0;
}

// The console's output code page before the run, put back at its end:
// process-wide, since host_exit_now, which a signal's handler calls, puts
// it back.
static UINT console_page_before = 0;

static void put_console_page_back() {
    if (console_page_before) SetConsoleOutputCP(console_page_before);
}

// A console shows the messages' bytes in the code page they are written in
// (437 for torvask, UTF-8 for bigfile) and understands the escapes of the
// progress line.
static void set_up_console(host_dos_names how) {
    bool any = false;
    for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        HANDLE h = GetStdHandle(which);
        DWORD mode;
        if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) continue;
        any = true;
        SetConsoleMode(h, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    if (!any) return;
    UINT page = how == HOST_NAMES_CP437 ? 437 : CP_UTF8;
    UINT before = GetConsoleOutputCP();
    if (before == page || !SetConsoleOutputCP(page)) return;
    console_page_before = before;
    atexit(put_console_page_back);
}

void host_command_line(int *argc, char ***argv, host_dos_names how) {
    set_up_console(how);
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return;  // argv as the C library made it
    // The process's own arguments, kept for its life as argv is.
    static std::vector<std::string> args;
    static std::vector<char *> pointers;
    for (int i = 0; i < count; ++i)
        args.push_back(how == HOST_NAMES_CP437 ? host_wide_to_cp437(wide[i]) : host_utf8(wide[i], wcslen(wide[i])));
    LocalFree(wide);
    for (std::string &a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argc = count;
    *argv = pointers.data();
}

bool host_asks_for_help(const char *arg) { return strcmp(arg, "/?") == 0; }

void host_exit_now(int status) {
    // As _exit on POSIX: no buffer flushed, no exit handler, no DLL told;
    // the console gets its code page back all the same.
    put_console_page_back();
    TerminateProcess(GetCurrentProcess(), (UINT)status);
    ExitProcess((UINT)status);
}

bool host_environment(const char *name, std::string *value) {
    std::wstring wide_name;
    if (!host_wide_text(name, &wide_name)) return false;
    DWORD n = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (n == 0) return false;
    std::wstring v(n, L'\0');
    n = GetEnvironmentVariableW(wide_name.c_str(), v.data(), n);
    v.resize(n);
    *value = host_utf8(v);
    return true;
}

// The heap keeps what it frees already.
void host_keep_freed_memory() {}

// A thread's stack is reserved, not committed, and the heap is one.
void host_bound_thread_memory(size_t) {}

// Committed, so that the system's commit limit counts it.
void *host_take_memory(size_t size) { return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

void host_give_back_memory(void *block, size_t) {
    if (block) VirtualFree(block, 0, MEM_RELEASE);
}
