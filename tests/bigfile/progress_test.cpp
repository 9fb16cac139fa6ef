// The progress display: drawn in place on a real terminal and cleared at
// the end, absent in a pipe and with --quiet.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bigfile_fixture.h"

namespace {

struct terminal_run {
    int status;
    std::string err;  // what the terminal showed (standard error)
    std::string out;  // standard output, through a pipe
};

// Runs bigfile in `cwd` with standard error on a pseudo-terminal.
terminal_run run_on_terminal(const std::string &cwd, const std::vector<std::string> &args) {
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {-1, "openpty failed", ""};
    int out_pipe[2];
    if (pipe(out_pipe) != 0) return {-1, "pipe failed", ""};
    std::vector<std::string> strings{bigfile_binary()};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        dup2(slave, 2);
        dup2(out_pipe[1], 1);
        close(master);
        close(slave);
        close(out_pipe[0]);
        close(out_pipe[1]);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(slave);
    close(out_pipe[1]);
    terminal_run r{-1, "", ""};
    struct pollfd fds[2] = {{master, POLLIN, 0}, {out_pipe[0], POLLIN, 0}};
    int open_fds = 2;
    while (open_fds > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {  // EIO on the master once the child is gone
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            } else {
                (i == 0 ? r.err : r.out).append(buf, (size_t)n);
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class Progress : public BigfileTest {
protected:
    void SetUp() override {
        BigfileTest::SetUp();
        make_tree(fresh("tree"), {{"A", prose(200000)}, {"B", noise(50000, 1)}});
    }
};

TEST_F(Progress, IsDrawnInPlaceOnATerminalAndClearedAtTheEnd) {
    terminal_run pack = run_on_terminal(work, {"pack", "P", "../tree", "--volume-size", "30000"});
    ASSERT_EQ(pack.status, 0) << pack.err;
    EXPECT_EQ(pack.err.substr(0, 1), "\r");
    EXPECT_NE(pack.err.find(" of 250.0 kB ("), std::string::npos) << pack.err;
    EXPECT_NE(pack.err.find("/2 entries, "), std::string::npos) << pack.err;
    EXPECT_NE(pack.err.find("/s\033[K"), std::string::npos);
    // Cleared before the result line is printed, and nothing left after.
    EXPECT_EQ(pack.err.substr(pack.err.size() - 4), "\r\033[K");
    EXPECT_NE(pack.out.find("big files: torvask P "), std::string::npos);

    for (const char *command : {"list", "test", "extract"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, "P"};
        if (std::string(command) == "extract") args = {command, "P", "-C", "../" + std::string(command)};
        if (std::string(command) == "extract") fresh(command);
        terminal_run r = run_on_terminal(work, args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(" entries, "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - 4), "\r\033[K");
    }
}

TEST_F(Progress, IsAbsentInAPipeAndWithQuiet) {
    run_result piped = bigfile({"pack", "P", "../tree"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(bigfile({"test", "P"}).err, "");
    terminal_run quiet = run_on_terminal(work, {"test", "P", "--quiet"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, "");
    // The data on standard output may go to a pager on the same terminal.
    terminal_run data = run_on_terminal(work, {"extract", "P", "--stdout"});
    EXPECT_EQ(data.status, 0);
    EXPECT_EQ(data.err, "");
    EXPECT_TRUE(data.out == prose(200000) + noise(50000, 1));
}

}  // namespace
