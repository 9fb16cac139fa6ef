// The layout readers and the whole unpacking run on sets built from the fuzz
// input (see tests/support/layout_input.h for its shape), maybe with one
// file-service call failed by the host layer's switch.
//
// The run ends the process through exit() and keeps module state, so each
// input runs in a forked child inside a scratch directory of its own. The
// child hands its coverage counters back to the parent through shared memory,
// so the fuzzer still sees what the run reached. The parent then checks:
// the child ended with status 0 or 1 in time (a signal, a sanitizer report or
// a hang aborts, and libFuzzer keeps the input); nothing appeared outside the
// work and temporary directories; a failed run left every big file as it was
// and printed a failure message; a clean successful run deleted the set.
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "forked_coverage.h"
#include "layout_input.h"
#include "torvask/run.h"

namespace {

constexpr int CHILD_SECONDS = 5;
constexpr rlim_t CHILD_FILE_BYTES = 16 << 20;

std::string base;       // base/a/b/run is the scratch directory of each input
std::string run_dir, work_dir, tmp_dir;
forked_coverage coverage;

void hand_back_coverage() {
    forked_coverage_hand_back(&coverage);
}


[[noreturn]] void child_finish(int status) {
    fflush(stdout);
    hand_back_coverage();
    _exit(status);
}

// Every exit() of the tool is exit(1), after its message.
void child_exit() { child_finish(1); }

void child_died() { _exit(SANITIZER_EXIT); }

std::set<std::string> entries_of(const std::string &dir) {
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

[[noreturn]] void fail(const std::string &why) {
    fprintf(stderr, "fuzz_layout: %s\n", why.c_str());
    abort();
}

std::string big_file_name(int i) {
    char name[16];
    snprintf(name, sizeof name, "G.%03d", i);
    return name;
}

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool has_failure_line(const std::string &out) {
    for (const char *prefix : {"ERROR - ", "Error reading ", "Error writing ", "Could not "}) {
        if (out.rfind(prefix, 0) == 0 || out.find(std::string("\n") + prefix) != std::string::npos) return true;
    }
    return false;
}

int wait_bounded(pid_t pid) {
    int pidfd = (int)syscall(SYS_pidfd_open, pid, 0);
    if (pidfd >= 0) {
        // libFuzzer's timer interrupts the wait now and then.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(CHILD_SECONDS);
        struct pollfd p = {pidfd, POLLIN, 0};
        int ready;
        do {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            ready = poll(&p, 1, left.count() > 0 ? (int)left.count() : 0);
        } while (ready < 0 && errno == EINTR);
        close(pidfd);
        if (ready == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            fail("the run hangs");
        }
    } else {
        for (int waited = 0; waited < CHILD_SECONDS * 10000; ++waited) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) return status;
            usleep(100);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        fail("the run hangs");
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

}  // namespace

// Every input forks the fuzzer, which copies all the memory it has touched:
// ASan's default quarantine of 256 MB makes each fork several times slower,
// and a child's run frees far less than this.
extern "C" const char *__asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/fuzz-layout-XXXXXX";
    if (!mkdtemp(tmpl.data())) fail("no scratch directory");
    base = tmpl;
    mkdir((base + "/a").c_str(), 0700);
    mkdir((base + "/a/b").c_str(), 0700);
    run_dir = base + "/a/b/run";
    work_dir = run_dir + "/work";
    tmp_dir = run_dir + "/tmp";
    forked_coverage_setup(&coverage);
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    layout_input in = split_layout_input(data, size);
    std::error_code ec;
    std::filesystem::remove_all(run_dir, ec);
    mkdir(run_dir.c_str(), 0700);
    mkdir(work_dir.c_str(), 0700);
    mkdir(tmp_dir.c_str(), 0700);
    for (size_t i = 0; i < in.big_files.size(); ++i) {
        std::ofstream f(work_dir + "/" + big_file_name((int)i), std::ios::binary);
        f.write(in.big_files[i].data(), (std::streamsize)in.big_files[i].size());
    }
    const std::string out_path = run_dir + "/out";
    const std::string count = std::to_string(in.count), fault = std::to_string(in.fault);

    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) {
        // A sanitizer report ends the child with its own status; a deadly
        // signal kills it outright instead of running libFuzzer's handlers,
        // so that the parent reports the input once.
        __sanitizer_set_death_callback(child_died);
        for (int sig : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGXFSZ, SIGINT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2})
            signal(sig, SIG_DFL);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || dup2(out, 1) < 0 || chdir(work_dir.c_str()) != 0) _exit(SANITIZER_EXIT + 1);
        setenv("TMP", tmp_dir.c_str(), 1);
        setenv("TMPDIR", tmp_dir.c_str(), 1);
        unsetenv("TORVASK_TRACE_CALLS");
        if (in.fault) setenv("TORVASK_FAIL_CALL", fault.c_str(), 1);
        else unsetenv("TORVASK_FAIL_CALL");
        // No set built from a fuzz input decodes to this much: a file that
        // grows past it is a runaway writer, ended by SIGXFSZ.
        struct rlimit size_limit = {CHILD_FILE_BYTES, CHILD_FILE_BYTES};
        setrlimit(RLIMIT_FSIZE, &size_limit);
        atexit(child_exit);
        char arg0[] = "torvask", arg1[] = "G";
        std::string arg2 = count;
        char *argv[] = {arg0, arg1, arg2.data(), nullptr};
        child_finish(torvask_run(3, argv));
    }

    int status = wait_bounded(pid);
    if (WIFSIGNALED(status))
        fail("the run died of signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")");
    if (!WIFEXITED(status)) fail("the run did not exit");
    int code = WEXITSTATUS(status);
    if (code == SANITIZER_EXIT) fail("the run's sanitizer reported (see above)");
    if (code != 0 && code != 1) fail("the run ended with status " + std::to_string(code));
    forked_coverage_take_back(&coverage);

    // Nothing outside the work and temporary directories.
    if (entries_of(base) != std::set<std::string>{"a"} || entries_of(base + "/a") != std::set<std::string>{"b"} ||
        entries_of(base + "/a/b") != std::set<std::string>{"run"} ||
        entries_of(run_dir) != std::set<std::string>{"out", "tmp", "work"})
        fail("the run wrote outside its work directory");
    for (auto &name : entries_of(tmp_dir))
        if (name.rfind("_-_", 0) != 0) fail("unexpected " + name + " in TMP");

    std::string out = slurp(out_path);
    if (code == 1) {
        if (!has_failure_line(out)) fail("status 1 without a failure message:\n" + out);
        for (size_t i = 0; i < in.big_files.size(); ++i) {
            std::string path = work_dir + "/" + big_file_name((int)i);
            struct stat st;
            if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || slurp(path) != in.big_files[i])
                fail("a failed run changed " + big_file_name((int)i));
        }
    } else {
        if (out.size() < 11 || out.compare(out.size() - 11, 11, "All done!\n\n") != 0)
            fail("status 0 without \"All done!\":\n" + out);
        if (in.fault == 0)
            for (size_t i = 0; i < in.big_files.size(); ++i)
                if (entries_of(work_dir).count(big_file_name((int)i)))
                    fail("a successful run left " + big_file_name((int)i));
    }
    std::filesystem::remove_all(run_dir, ec);
    return 0;
}
