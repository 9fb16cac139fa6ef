// bigfile list (as text and as JSON), test and extract on sets built from
// the fuzz input, maybe with one file-service call failed by the host
// layer's switch. The input has the shape of the layout target's (see
// tests/support/layout_input.h); the three bits of byte 0 that it leaves
// free choose how extract runs:
//   bits 5-6  0: no option, 1: --overwrite, 2: --skip-existing, 3: --verbose
//   bit 7     the set lies in the extraction directory (no -C), so that
//             entries may name its own big files
//
// Each command makes its own view of the files (a dos_tree), but the
// failure switch numbers the calls of the whole process, a failed call must
// fall in the command it was meant for, and a hang must end in time, so
// they run in forked children inside a scratch directory: list, list --json
// and test one after another in one (a fork costs more than any of them),
// extract in another. Each
// child hands its coverage counters back through shared memory. The parent
// then checks: every command ended with status 0 or 1 in time (a signal, a
// sanitizer report or a hang aborts, and libFuzzer keeps the input); its
// output stays within a bound of the input's size; a status of 1 came with
// its reason, a 0 without a complaint; list and test wrote nothing; extract
// wrote nothing outside the extraction directory and left no temporary
// file (but one whose deletion failed, and said so); the set is as it was.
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

#include "bigfile/commands.h"
#include "forked_coverage.h"
#include "layout_input.h"

namespace {

constexpr int CHILD_SECONDS = 5;
constexpr rlim_t CHILD_FILE_BYTES = 16 << 20;
// Text and JSON name every entry on a line of its own, the text padded to
// the widest path: a few hundred bytes for each entry of at least six
// bytes, and the directory list.
constexpr size_t OUTPUT_BASE = 256 << 10;
constexpr size_t OUTPUT_PER_INPUT_BYTE = 400;

std::string base;  // base/a/b/run is the scratch directory of each input
std::string run_dir;
forked_coverage coverage;

[[noreturn]] void fail(const std::string &why) {
    fprintf(stderr, "fuzz_inspect: %s\n", why.c_str());
    abort();
}


[[noreturn]] void child_finish(int status) {
    fflush(stdout);
    fflush(stderr);
    forked_coverage_hand_back(&coverage);
    _exit(status);
}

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

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string big_file_name(int i) {
    char name[16];
    snprintf(name, sizeof name, "G.%03d", i);
    return name;
}

// What a child tells the parent: the command it is running, so that a
// death is put down to the right one, and the status of each.
struct child_report {
    const char *running;
    int status[4];
};
child_report *report;  // shared with the child

int wait_bounded(pid_t pid) {
    int pidfd = (int)syscall(SYS_pidfd_open, pid, 0);
    bool ended = false;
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
        ended = ready != 0;
    } else {
        for (int waited = 0; waited < CHILD_SECONDS * 10000 && !ended; ++waited) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) return status;
            usleep(100);
        }
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        fail(std::string(report->running ? report->running : "the child") + " hangs");
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

struct command_run {
    const char *name;
    std::vector<std::string> args;  // after the command's name
};

struct command_result {
    int status;
    std::string out, err;
};

std::string output_path(size_t i, const char *stream) { return run_dir + "/" + stream + std::to_string(i); }

// Runs the commands one after another in one forked child (a fork costs
// more than any of them) in `cwd`, each with its output in files of its own.
std::vector<command_result> run_commands(const std::vector<command_run> &commands, const std::string &cwd,
                                         int fault) {
    fflush(stdout);
    fflush(stderr);
    *report = child_report{nullptr, {}};
    pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) {
        // A sanitizer report ends the child with its own status; a deadly
        // signal kills it outright instead of running libFuzzer's handlers,
        // so that the parent reports the input once.
        __sanitizer_set_death_callback(child_died);
        for (int sig : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGALRM, SIGUSR1,
                        SIGUSR2})
            signal(sig, SIG_DFL);
        if (chdir(cwd.c_str()) != 0) _exit(SANITIZER_EXIT + 1);
        unsetenv("TORVASK_TRACE_CALLS");
        if (fault) setenv("TORVASK_FAIL_CALL", std::to_string(fault).c_str(), 1);
        else unsetenv("TORVASK_FAIL_CALL");
        // No set built from a fuzz input decodes to this much: a file that
        // grows past it is a runaway writer, ended by SIGXFSZ.
        struct rlimit size_limit = {CHILD_FILE_BYTES, CHILD_FILE_BYTES};
        setrlimit(RLIMIT_FSIZE, &size_limit);
        for (size_t i = 0; i < commands.size(); ++i) {
            int out = open(output_path(i, "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(output_path(i, "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(SANITIZER_EXIT + 1);
            close(out);
            close(err);
            std::vector<std::string> args = commands[i].args;
            std::vector<char *> argv;
            for (auto &a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            const command *cmd = bigfile_commands;
            while (cmd->name && strcmp(cmd->name, commands[i].name) != 0) ++cmd;
            if (!cmd->name) _exit(SANITIZER_EXIT + 2);
            report->running = commands[i].name;
            report->status[i] = cmd->run((int)args.size(), argv.data());
            fflush(stdout);
        }
        child_finish(0);
    }

    int status = wait_bounded(pid);
    std::string what = report->running ? report->running : "the child";
    if (WIFSIGNALED(status))
        fail(what + " died of signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")");
    if (!WIFEXITED(status)) fail(what + " did not exit");
    int code = WEXITSTATUS(status);
    if (code == SANITIZER_EXIT) {
        // The report went to the command's standard error, which is a file.
        for (size_t i = 0; i < commands.size(); ++i)
            if (report->running && strcmp(commands[i].name, report->running) == 0)
                fprintf(stderr, "%s", slurp(output_path(i, "err")).c_str());
        fail(what + ": the sanitizer reported (above)");
    }
    if (code != 0) fail("the child ended with status " + std::to_string(code));
    forked_coverage_take_back(&coverage);
    std::vector<command_result> results;
    for (size_t i = 0; i < commands.size(); ++i) {
        int s = report->status[i];
        if (s != 0 && s != 1) fail(std::string(commands[i].name) + " ended with status " + std::to_string(s));
        results.push_back({s, slurp(output_path(i, "out")), slurp(output_path(i, "err"))});
    }
    return results;
}

bool has(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

// A status of 1 must come with its reason, in the command's own words.
void check_reported(const command_run &c, const command_result &r) {
    std::string what = c.name + std::string(" ") + (c.args.back() == "--json" ? "--json" : "");
    bool reported = !r.err.empty();
    if (strcmp(c.name, "list") == 0)
        reported = reported || has(r.out, "  error: ") || has(r.out, "\nstopped: ") || has(r.out, "\"error\": \"") ||
                   has(r.out, "\"stopped\": \"");
    if (strcmp(c.name, "test") == 0) reported = reported || has(r.out, "bad entry ") || has(r.out, "stopped: ");
    if (r.status == 1 && !reported) fail(what + ": status 1 without a reason:\n" + r.out + r.err);
    if (strcmp(c.name, "test") == 0 && r.status == 0 && !has(r.out, ", all good\n"))
        fail("test: status 0 without \"all good\":\n" + r.out);
    if (strcmp(c.name, "extract") == 0 && r.status == 0 && !r.err.empty())
        fail("extract: status 0 with a complaint:\n" + r.err);
}

}  // namespace

// Every input forks the fuzzer, which copies all the memory it has touched:
// ASan's default quarantine of 256 MB makes each fork several times slower,
// and a child's run frees far less than this.
extern "C" const char *__asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/fuzz-inspect-XXXXXX";
    if (!mkdtemp(tmpl.data())) fail("no scratch directory");
    base = tmpl;
    mkdir((base + "/a").c_str(), 0700);
    mkdir((base + "/a/b").c_str(), 0700);
    run_dir = base + "/a/b/run";
    forked_coverage_setup(&coverage);
    void *r = mmap(nullptr, sizeof(child_report), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (r == MAP_FAILED) fail("no shared memory");
    report = (child_report *)r;
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    layout_input in = split_layout_input(data, size);
    uint8_t flags = size > 0 ? data[0] : 0;
    int rule = (flags >> 5) & 3;
    bool set_in_dest = (flags & 0x80) != 0;

    std::error_code ec;
    std::filesystem::remove_all(run_dir, ec);
    const std::string work = run_dir + "/work", dest = run_dir + "/dest";
    const std::string set_dir = set_in_dest ? dest : work;
    mkdir(run_dir.c_str(), 0700);
    mkdir(dest.c_str(), 0700);
    if (!set_in_dest) mkdir(work.c_str(), 0700);
    for (size_t i = 0; i < in.big_files.size(); ++i) {
        std::ofstream f(set_dir + "/" + big_file_name((int)i), std::ios::binary);
        f.write(in.big_files[i].data(), (std::streamsize)in.big_files[i].size());
    }
    std::set<std::string> set_names;
    for (size_t i = 0; i < in.big_files.size(); ++i) set_names.insert(big_file_name((int)i));
    std::set<std::string> run_names = {"dest"};
    for (int i = 0; i < 3; ++i)
        for (const char *stream : {"out", "err"}) run_names.insert(stream + std::to_string(i));
    if (!set_in_dest) run_names.insert("work");

    auto set_intact = [&]() {
        for (size_t i = 0; i < in.big_files.size(); ++i) {
            std::string path = set_dir + "/" + big_file_name((int)i);
            struct stat st;
            if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || slurp(path) != in.big_files[i])
                return false;
        }
        return true;
    };
    auto outside_intact = [&]() {
        return entries_of(base) == std::set<std::string>{"a"} &&
               entries_of(base + "/a") == std::set<std::string>{"b"} &&
               entries_of(base + "/a/b") == std::set<std::string>{"run"} && entries_of(run_dir) == run_names &&
               (set_in_dest || entries_of(work) == set_names);
    };

    const std::string count = std::to_string(in.count);
    // One job: a thread started in a child forked from the fuzzer can wait
    // for ever on a lock that one of the fuzzer's own threads held at the
    // fork. The threaded paths are held by their test tables instead.
    std::vector<command_run> looks = {{"list", {"G", count}}, {"list", {"G", count, "--json"}},
                                      {"test", {"G", count, "-j", "1"}}};
    command_run extract = {"extract", {"G", count, "-j", "1"}};
    if (!set_in_dest) extract.args.insert(extract.args.end(), {"-C", "../dest"});
    const char *options[] = {nullptr, "--overwrite", "--skip-existing", "--verbose"};
    if (options[rule]) extract.args.push_back(options[rule]);

    const size_t output_bound = OUTPUT_BASE + OUTPUT_PER_INPUT_BYTE * size;
    auto check = [&](const std::vector<command_run> &commands, const std::vector<command_result> &results) {
        for (size_t i = 0; i < commands.size(); ++i) {
            const command_result &r = results[i];
            if (r.out.size() + r.err.size() > output_bound)
                fail(std::string(commands[i].name) + " printed " + std::to_string(r.out.size() + r.err.size()) +
                     " bytes");
            check_reported(commands[i], r);
        }
        if (!set_intact()) fail(std::string(commands[0].name) + " changed the set");
        if (!outside_intact()) fail(std::string(commands[0].name) + " wrote outside the extraction directory");
    };

    check(looks, run_commands(looks, set_dir, in.fault));
    if (entries_of(dest) != (set_in_dest ? set_names : std::set<std::string>{}))
        fail("list or test wrote into the extraction directory");
    std::vector<command_result> extracted = run_commands({extract}, set_dir, in.fault);
    check({extract}, extracted);
    // A temporary stays only when its deletion failed, and says so. It is a
    // file of a name longer than any file name a set stores (12 characters,
    // each written as one UTF-8 character); the set's directories may be
    // named anything.
    for (auto it = std::filesystem::recursive_directory_iterator(dest, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        const std::string &err = extracted[0].err;
        size_t characters = 0;
        for (unsigned char c : name) characters += (c & 0xC0) != 0x80;
        bool temporary = name.rfind(".bigfile-", 0) == 0 && characters > 12 && it->is_regular_file(ec);
        if (temporary && !(has(err, "cannot delete ") && has(err, name.c_str())))
            fail("extract left its temporary " + it->path().string() + " without a word:\n" + extracted[0].err);
    }
    std::filesystem::remove_all(run_dir, ec);
    return 0;
}
