#include "host/platform.h"

#include <fcntl.h>
#include <io.h>

#include "host/fault.h"
#include "host/same_file.h"
#include "host/stream.h"
#include "host/windows/handles.h"
#include "host/windows/wide.h"
#include "text/cp437.h"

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

bool host_cut_stream(host_file *f, long long size) {
    return fflush(f->stream) == 0 && _chsize_s(_fileno(f->stream), size) == 0;
}

std::string host_dos_bytes(host_dos_names how, const char *dos_path) {
    return how == HOST_NAMES_CP437 ? cp437_to_utf8(dos_path) : std::string(dos_path);
}

host_name_folding host_file_system_folding() { return HOST_FOLD_CODE_PAGE_LETTERS; }

bool host_system_error_text(int number, std::string *words) {
    wchar_t *text = nullptr;
    DWORD size = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, (DWORD)number, 0, (wchar_t *)&text, 0, nullptr);
    if (size == 0 || !text) return false;
    *words = host_utf8(text, size);
    LocalFree(text);
    // The system ends its sentence and its line; a message goes on.
    while (!words->empty() && (words->back() == '\n' || words->back() == '\r' || words->back() == ' ' ||
                               words->back() == '.'))
        words->pop_back();
    return !words->empty();
}

void host_wait_for_the_end() {
    for (;;) Sleep(INFINITE);
}

long long host_stream_tell(FILE *stream) { return _ftelli64(stream); }

bool host_stream_skip(FILE *stream, long long size) { return _fseeki64(stream, size, SEEK_CUR) == 0; }

// Standard input or output as a stream of data, byte for byte: no newline
// becomes CR LF on the way out, no CR LF a newline nor a Ctrl-Z the end on
// the way in. A console or a pipe is no file: its identity stays zero.
static host_file *standard_stream(host_file *held, FILE *stream) {
    if (host_call("open", "-")) return nullptr;
    if (stream == stdout) fflush(stdout);  // what was written before, in the mode it was written in
    if (_setmode(_fileno(stream), _O_BINARY) < 0) return nullptr;
    host_identity id = {0, 0};
    host_handle_info facts;
    HANDLE h = (HANDLE)_get_osfhandle(_fileno(stream));
    if (h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK && host_handle_facts(h, &facts)) id = facts.id();
    *held = host_file{stream, false, false, id};
    return held;
}

host_file *host_standard_output() {
    static host_file out;  // the process's one standard output
    return standard_stream(&out, stdout);
}

host_file *host_standard_input() {
    static host_file in;  // the process's one standard input
    return standard_stream(&in, stdin);
}
