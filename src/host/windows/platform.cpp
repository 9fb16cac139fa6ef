/*
 * Small host services on Win32 and the C library's descriptors: trace output, directory listing,
 * stream positions and the encoding of DOS names. Paths come in as UTF-8 and go through
 * host_wide_path before a wide service gets them. The encoding is one static, which
 * host_read_dos_names must set before host_command_line picks the console page and converts the
 * arguments by it.
 */
#include "host/platform.h"

#include <io.h>

#include "host/wildcard.h"
#include "host/windows/wide.h"

int host_trace_open(const char *host_path) {
    // Appending whole lines with one write each, as O_APPEND does on POSIX.
    HANDLE h = host_create_file(host_path, FILE_APPEND_DATA, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return -1;
    int fd = _open_osfhandle((intptr_t)h, 0);
    // Once _open_osfhandle succeeds the descriptor owns the handle, so it is closed here only on
    // failure.
    if (fd < 0) CloseHandle(h);
    return fd;
}

void host_trace_append(int trace, const char *line, size_t size) {
    DWORD written;
    // the trace is a test aid; losing a line must not change the run
    WriteFile((HANDLE)_get_osfhandle(trace), line, (DWORD)size, &written, nullptr);
}

bool host_entry_present(const std::string &host_path) {
    std::wstring wide;
    // A path that host_wide_path refuses counts as absent.
    return host_wide_path(host_path, &wide) && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void host_each_name(const std::string &dir, void (*add)(void *ctx, const char *name), void *ctx) {
    std::wstring pattern;
    if (!host_wide_path(dir + "/*", &pattern)) return;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    // FindFirstFileW has already filled in one entry, hence the do loop. "." and ".." are passed
    // on too, and the name lives only until add returns.
    do add(ctx, host_utf8(found.cFileName, wcslen(found.cFileName)).c_str());
    while (FindNextFileW(h, &found));
    FindClose(h);
}

bool host_cut_stream(FILE *stream, long long size) {
    // Buffered bytes go out first, since written after the cut they could lengthen the file again.
    return fflush(stream) == 0 && _chsize_s(_fileno(stream), size) == 0;
}

static host_dos_names dos_names = HOST_NAMES_UTF8;

void host_read_dos_names(host_dos_names how) { dos_names = how; }

std::string host_dos_bytes(const char *dos_path) {
    return dos_names == HOST_NAMES_CP437 ? host_cp437_to_utf8(dos_path) : std::string(dos_path);
}

bool host_dos_names_in_cp437() { return dos_names == HOST_NAMES_CP437; }

bool host_wildcard_match(const char *pattern, const char *text) { return host_wildcard_match_bytes(pattern, text); }

void host_wait_for_the_end() {
    for (;;) Sleep(INFINITE);
}

long long host_stream_tell(FILE *stream) { return _ftelli64(stream); }

bool host_stream_skip(FILE *stream, long long size) { return _fseeki64(stream, size, SEEK_CUR) == 0; }
