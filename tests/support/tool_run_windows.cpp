// Running the tools, scratch directories and snapshots on Windows: the
// programs are started with CreateProcessW, their output read from pipes
// until they end or the time limit passes.
#include "tool_run.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <random>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

static std::wstring wide(const std::string &utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), nullptr, 0);
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), w.data(), n);
    return w;
}

static std::string narrow(const std::wstring &w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), s.data(), n, nullptr, nullptr);
    return s;
}

std::string make_scratch_dir() {
    std::string base = from_path(fs::temp_directory_path());
    if (!base.empty() && base.back() == '/') base.pop_back();
    std::random_device rd;
    for (int tries = 0; tries < 100; ++tries) {
        char name[32];
        snprintf(name, sizeof name, "/torvask-test-%08x", (unsigned)rd());
        std::error_code ec;
        if (fs::create_directory(to_path(base + name), ec)) return base + name;
    }
    throw std::runtime_error("cannot make a scratch directory");
}

// A deletion may wait on a handle that a program which has just ended
// still holds for a moment, and is done only once the name is gone: a
// directory made again at once would otherwise fail.
static void delete_and_wait(const std::wstring &path, bool directory) {
    for (int tries = 0; tries < 200; ++tries) {
        if (directory ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str())) break;
        DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) break;
        Sleep(10);
    }
    // A name whose deletion is pending reads as access denied.
    for (int tries = 0; tries < 200; ++tries) {
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_ACCESS_DENIED) break;
        Sleep(10);
    }
}

// Deletes a tree by its "\\?\" form, which reaches past MAX_PATH; a
// read-only file is made writable first, as Windows will not delete it.
static void remove_long(const std::wstring &path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW found;
        HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = found.cFileName;
                if (name != L"." && name != L"..") remove_long(path + L"\\" + name);
            } while (FindNextFileW(h, &found));
            FindClose(h);
        }
        delete_and_wait(path, true);
    } else {
        if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        // A reparse point to a directory is removed as a directory.
        delete_and_wait(path, attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
}

void remove_tree(const std::string &path) {
    if (path.empty()) return;
    std::error_code ec;
    std::wstring w = fs::absolute(to_path(path), ec).wstring();
    std::replace(w.begin(), w.end(), L'/', L'\\');
    remove_long(L"\\\\?\\" + w);
}

std::map<std::string, std::string> tree_snapshot(const std::string &dir) {
    std::map<std::string, std::string> s;
    std::error_code ec;
    const fs::path top = to_path(dir);
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string key = from_path(it->path().lexically_relative(top));
        fs::file_status st = it->symlink_status();
        if (fs::is_directory(st)) {
            s[key + "/"] = "directory";
        } else if (fs::is_symlink(st)) {
            std::error_code lec;
            s[key] = "link to " + from_path(fs::read_symlink(it->path(), lec));
        } else if (fs::is_regular_file(st)) {
            s[key] = "file " + read_file(from_path(it->path()));
        } else {
            s[key] = "special";
        }
    }
    return s;
}

// One argument as the C runtime's parser reads it back: quoted when it is
// empty or holds a blank or a quote, backslashes doubled before a quote.
static std::wstring quoted(const std::wstring &arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring q = L"\"";
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\') ++i, ++backslashes;
        if (i == arg.size()) {
            q.append(backslashes * 2, L'\\');
            break;
        }
        if (arg[i] == L'"') q.append(backslashes * 2 + 1, L'\\');
        else q.append(backslashes, L'\\');
        q.push_back(arg[i]);
    }
    return q + L"\"";
}

static std::string upper(std::string s) {
    for (auto &c : s) c = (char)toupper((unsigned char)c);
    return s;
}

static HANDLE inheritable(HANDLE h) {
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return h;
}

launched launch_binary(const std::string &binary, const std::string &cwd, const std::vector<std::string> &args,
                       const std::map<std::string, std::string> &env, const launch_options &opts) {
    if (opts.out_on_terminal || opts.uid >= 0) throw std::runtime_error("no terminal or other user on Windows");
    // Names of variables ignore case on Windows: the block is keyed by the
    // upper-case name and keeps the spelling it was given.
    std::map<std::string, std::pair<std::string, std::string>> vars;
    if (wchar_t *block = GetEnvironmentStringsW()) {
        for (const wchar_t *e = block; *e; e += wcslen(e) + 1) {
            std::string var = narrow(e);
            size_t eq = var.find('=', 1);  // "=C:=C:\\..." names start with '='
            if (eq != std::string::npos) vars[upper(var.substr(0, eq))] = {var.substr(0, eq), var.substr(eq + 1)};
        }
        FreeEnvironmentStringsW(block);
    }
    for (const char *name : {"TMP", "TEMP", "TMPDIR", "TORVASK_FAIL_CALL", "TORVASK_TRACE_CALLS"})
        vars.erase(name);
    if (!env.count("TMP")) {
        std::string tmp = cwd + "/../tmp";
        std::error_code ec;
        fs::create_directory(to_path(tmp), ec);
        vars["TMP"] = {"TMP", tmp};
    }
    for (auto &[k, v] : env) {
        if (v == "\x01") vars.erase(upper(k));
        else vars[upper(k)] = {k, v};
    }
    std::wstring block;
    for (auto &[key, kv] : vars) block += wide(kv.first + "=" + kv.second) + L'\0';
    block += L'\0';

    std::wstring command = quoted(wide(binary));
    for (auto &a : args) command += L" " + quoted(wide(a));

    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, FALSE};
    HANDLE out_read, out_write, err_read, err_write;
    if (!CreatePipe(&out_read, &out_write, &sa, 0) || !CreatePipe(&err_read, &err_write, &sa, 0))
        throw std::runtime_error("CreatePipe");
    HANDLE out_to = out_write;
    if (!opts.out_append_to.empty()) {
        out_to = CreateFileW(to_path(opts.out_append_to).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out_to == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + opts.out_append_to);
    }
    HANDLE null_in = CreateFileW(opts.in_from.empty() ? L"NUL" : to_path(opts.in_from).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (null_in == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + opts.in_from);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inheritable(null_in);
    si.hStdOutput = inheritable(out_to);
    si.hStdError = inheritable(err_write);
    PROCESS_INFORMATION pi = {};
    std::wstring dir = wide(cwd);
    // Under wine a start now and then fails at once while many programs start
    // and end together (seen with several tests a CPU); it is the emulator's,
    // not the tool's, so a few more tries follow before it counts. Each one
    // is told in the test's output, so a run shows how often it was needed;
    // the test itself runs once, and fails when it fails.
    BOOL made = FALSE;
    DWORD why = 0;
    for (int attempt = 0; attempt < 5 && !made; ++attempt) {
        if (attempt > 0) Sleep(200);
        made = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                              block.data(), dir.c_str(), &si, &pi);
        if (!made) {
            why = GetLastError();
            fprintf(stderr, "[wine start retry] %s refused to start (error %lu), try %d of 5\n", binary.c_str(),
                    (unsigned long)why, attempt + 1);
        }
    }
    // The child holds its own copies: the pipes end when it does.
    CloseHandle(out_write);
    CloseHandle(err_write);
    CloseHandle(null_in);
    if (out_to != out_write) CloseHandle(out_to);
    if (!made) {
        CloseHandle(out_read);
        CloseHandle(err_read);
        throw std::runtime_error("cannot start " + binary + " in " + cwd + " (error " + std::to_string(why) + ")");
    }
    CloseHandle(pi.hThread);
    launched l;
    l.pid = (int)pi.dwProcessId;
    l.process = pi.hProcess;
    l.out = _open_osfhandle((intptr_t)out_read, _O_RDONLY | _O_BINARY);
    l.err = _open_osfhandle((intptr_t)err_read, _O_RDONLY | _O_BINARY);
    l.out_is_data = opts.out_is_data;
    return l;
}

static void read_all(int fd, std::string *into) {
    char buf[65536];
    int n;
    while ((n = _read(fd, buf, sizeof buf)) > 0) into->append(buf, (size_t)n);
    _close(fd);
}

// A Windows program writes each newline as CR LF into a pipe.
static std::string as_text(const std::string &s) {
    std::string t;
    t.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) t.push_back(s[i]);
    return t;
}

run_result collect_run(launched *l, std::chrono::seconds limit) {
    run_result r;
    // One reader per pipe, so that neither fills while the other is read.
    std::thread out_reader(read_all, l->out, &r.out), err_reader(read_all, l->err, &r.err);
    HANDLE process = (HANDLE)l->process;
    // A run that hangs is killed at the limit and reported as killed, with
    // the status a POSIX host gives SIGKILL.
    if (WaitForSingleObject(process, (DWORD)std::chrono::milliseconds(limit).count()) != WAIT_OBJECT_0) {
        TerminateProcess(process, 128 + 9);
        WaitForSingleObject(process, INFINITE);
    }
    out_reader.join();
    err_reader.join();
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    l->process = nullptr;
    r.status = (int)code;
    if (!l->out_is_data) r.out = as_text(r.out);
    r.err = as_text(r.err);
    return r;
}
