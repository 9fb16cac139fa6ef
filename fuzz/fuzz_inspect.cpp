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
// extract in another. The children are not forked from the fuzzer, whose
// own threads (libFuzzer's memory watch) may hold a lock at the moment of a
// fork that a thread started in the child then waits on for ever: they are
// forked from a zygote, a process forked once in LLVMFuzzerInitialize while
// the fuzzer has no thread but its first, which forks a child for each
// request and tells its number and its status. So the children may start
// workers: without a failed call, test and extract run again at -j 7 and
// must say and write what -j 1 did. Each child hands its coverage counters
// back through shared memory. The parent then checks: every command ended
// with status 0 or 1 in time (a signal, a sanitizer report or a hang
// aborts, and libFuzzer keeps the input); its output stays within a bound
// of the input's size; a status of 1 came with its reason, a 0 without a
// complaint; list and test wrote nothing; extract wrote nothing outside the
// extraction directory and left no temporary file (but one whose deletion
// failed, and said so); the set is as it was; -j 7 agrees with -j 1.
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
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
#include <map>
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

// Every path below dir and what it is: a directory, a link and its target,
// a file and its bytes, or something else.
std::map<std::string, std::string> tree_of(const std::string &dir) {
    std::map<std::string, std::string> tree;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::file_status st = it->symlink_status(ec);
        std::string &what = tree[it->path().lexically_relative(dir).string()];
        if (std::filesystem::is_directory(st)) what = "directory";
        else if (std::filesystem::is_symlink(st)) what = "link to " + std::filesystem::read_symlink(it->path(), ec).string();
        else if (std::filesystem::is_regular_file(st)) what = "file " + slurp(it->path().string());
        else what = "special";
    }
    return tree;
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

struct command_run {
    const char *name;
    std::vector<std::string> args;  // after the command's name
};

// What the parent asks the zygote's next child to run: the commands' names
// and arguments, each ended by a NUL, in `words`.
struct child_request {
    char cwd[4096];
    int fault;
    int commands;
    int argc[4];
    char words[1 << 16];
};
child_request *request;  // shared with the zygote and its children
int zygote_requests = -1, zygote_replies = -1;  // the parent's ends of its pipes

struct command_result {
    int status;
    std::string out, err;
};

std::string output_path(size_t i, const char *stream) { return run_dir + "/" + stream + std::to_string(i); }

// In a child of the zygote: runs the request's commands one after another,
// each with its output in files of its own.
[[noreturn]] void run_request() {
    // A sanitizer report ends the child with its own status; a deadly
    // signal kills it outright, so that the parent reports the input once.
    __sanitizer_set_death_callback(child_died);
    if (chdir(request->cwd) != 0) _exit(SANITIZER_EXIT + 1);
    unsetenv("TORVASK_TRACE_CALLS");
    if (request->fault) setenv("TORVASK_FAIL_CALL", std::to_string(request->fault).c_str(), 1);
    else unsetenv("TORVASK_FAIL_CALL");
    // No set built from a fuzz input decodes to this much: a file that
    // grows past it is a runaway writer, ended by SIGXFSZ.
    struct rlimit size_limit = {CHILD_FILE_BYTES, CHILD_FILE_BYTES};
    setrlimit(RLIMIT_FSIZE, &size_limit);
    const char *word = request->words;
    for (int i = 0; i < request->commands; ++i) {
        int out = open(output_path((size_t)i, "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(output_path((size_t)i, "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(SANITIZER_EXIT + 1);
        close(out);
        close(err);
        const command *cmd = bigfile_commands;
        while (cmd->name && strcmp(cmd->name, word) != 0) ++cmd;
        if (!cmd->name) _exit(SANITIZER_EXIT + 2);
        word += strlen(word) + 1;
        std::vector<std::string> args;
        for (int a = 0; a < request->argc[i]; ++a, word += strlen(word) + 1) args.push_back(word);
        std::vector<char *> argv;
        for (auto &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        report->running = cmd->name;
        report->status[i] = cmd->run((int)args.size(), argv.data());
        fflush(stdout);
    }
    child_finish(0);
}

bool read_whole(int fd, void *to, size_t size) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, (char *)to + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += (size_t)n;
    }
    return true;
}

// The zygote: for each byte on `requests`, a child forked from this
// process, which has one thread, as the fuzzer had when it was forked; the
// child's number (-1 when it could not be forked) on `replies`, and its wait
// status once it ended. It ends with the parent.
[[noreturn]] void zygote_serve(int requests, int replies) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (int sig : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGALRM, SIGUSR1, SIGUSR2})
        signal(sig, SIG_DFL);
    char go;
    while (read_whole(requests, &go, 1)) {
        // The child's counters are its own: the parent adds them to its.
        forked_coverage_clear(&coverage);
        pid_t pid = fork();
        if (pid == 0) {
            close(requests);
            close(replies);
            run_request();
        }
        if (write(replies, &pid, sizeof pid) != (ssize_t)sizeof pid) _exit(0);
        if (pid < 0) continue;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (write(replies, &status, sizeof status) != (ssize_t)sizeof status) _exit(0);
    }
    _exit(0);
}

// The child's wait status once it ended, or -2 when it ran past the time
// allowed and was killed.
int wait_bounded() {
    pid_t pid;
    if (!read_whole(zygote_replies, &pid, sizeof pid)) fail("the zygote is gone");
    if (pid < 0) fail("fork failed");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(CHILD_SECONDS);
    struct pollfd p = {zygote_replies, POLLIN, 0};
    int ready;
    do {
        // libFuzzer's timer interrupts the wait now and then.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        ready = poll(&p, 1, left.count() > 0 ? (int)left.count() : 0);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) kill(pid, SIGKILL);
    int status;
    if (!read_whole(zygote_replies, &status, sizeof status)) fail("the zygote is gone");
    return ready == 0 ? -2 : status;
}

// Runs the commands one after another in one child of the zygote (a fork
// costs more than any of them) in `cwd`, each with its output in files of
// its own.
std::vector<command_result> run_commands(const std::vector<command_run> &commands, const std::string &cwd,
                                         int fault) {
    *report = child_report{nullptr, {}};
    snprintf(request->cwd, sizeof request->cwd, "%s", cwd.c_str());
    request->fault = fault;
    request->commands = (int)commands.size();
    std::string words;
    for (size_t i = 0; i < commands.size(); ++i) {
        words += commands[i].name + std::string(1, '\0');
        for (const std::string &a : commands[i].args) words += a + std::string(1, '\0');
        request->argc[i] = (int)commands[i].args.size();
    }
    if (words.size() > sizeof request->words) fail("a request too long for the zygote");
    memcpy(request->words, words.data(), words.size());
    if (write(zygote_requests, "x", 1) != 1) fail("the zygote is gone");

    int status = wait_bounded();
    std::string what = report->running ? report->running : "the child";
    if (status == -2) fail(what + " hangs");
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
    forked_coverage_add_back(&coverage);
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
    void *q = mmap(nullptr, sizeof(child_request), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (q == MAP_FAILED) fail("no shared memory");
    request = (child_request *)q;
    // libFuzzer starts its threads after this call: the zygote is forked
    // while the process has its first thread alone, which is checked.
    if (entries_of("/proc/self/task").size() != 1) fail("a thread runs before the zygote is forked");
    int to_zygote[2], from_zygote[2];
    if (pipe2(to_zygote, O_CLOEXEC) != 0 || pipe2(from_zygote, O_CLOEXEC) != 0) fail("no pipe");
    fflush(stdout);
    fflush(stderr);
    pid_t zygote = fork();
    if (zygote < 0) fail("fork failed");
    if (zygote == 0) {
        close(to_zygote[1]);
        close(from_zygote[0]);
        zygote_serve(to_zygote[0], from_zygote[1]);
    }
    close(to_zygote[0]);
    close(from_zygote[1]);
    zygote_requests = to_zygote[1];
    zygote_replies = from_zygote[0];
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
    // One job first; -j 7 is run below, where no failed call makes the
    // numbering of the calls depend on the order of the threads.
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

    std::vector<command_result> looked = run_commands(looks, set_dir, in.fault);
    check(looks, looked);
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

    if (!in.fault) {
        auto agree = [](const char *what, const command_result &one, const command_result &seven) {
            if (one.status != seven.status || one.out != seven.out || one.err != seven.err)
                fail(std::string(what) + " at -j 7 differs from -j 1:\n" + one.out + one.err + "---\n" + seven.out +
                     seven.err);
        };
        command_run test7 = looks[2];
        test7.args[3] = "7";
        agree("test", looked[2], run_commands({test7}, set_dir, 0)[0]);
        // Again from the same start, in the same place, so that every path
        // and message is the same.
        std::map<std::string, std::string> tree = tree_of(dest);
        std::filesystem::remove_all(dest, ec);
        mkdir(dest.c_str(), 0700);
        if (set_in_dest)
            for (size_t i = 0; i < in.big_files.size(); ++i) {
                std::ofstream f(dest + "/" + big_file_name((int)i), std::ios::binary);
                f.write(in.big_files[i].data(), (std::streamsize)in.big_files[i].size());
            }
        command_run extract7 = extract;
        extract7.args[3] = "7";
        agree("extract", extracted[0], run_commands({extract7}, set_dir, 0)[0]);
        if (tree_of(dest) != tree) fail("extract at -j 7 wrote another tree than -j 1");
    }
    std::filesystem::remove_all(run_dir, ec);
    return 0;
}
