// Running out of memory ends the run with its message, wherever it happens.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "set_fixture.h"

namespace {

// Runs torvask under an address-space limit (kilobytes); status, or 128 +
// the signal.
int run_limited(const std::string &cwd, const std::string &tmp, rlim_t kb, std::string *out,
                std::string *err) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::string err_path = tmp + "/../stderr";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(e, 2);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        setenv("TMP", tmp.c_str(), 1);
        struct rlimit as = {kb * 1024, kb * 1024};
        setrlimit(RLIMIT_AS, &as);
        execl(torvask_binary().c_str(), "torvask", "G", "1", (char *)nullptr);
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    *err = read_file(err_path);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(SetTest, RunningOutOfMemoryGivesItsMessage) {
#ifdef TORVASK_INSTRUMENTED
    GTEST_SKIP() << "the sanitizer and coverage runtimes need far more address space than any limit tried here";
#endif
    // Under a rising limit the run first cannot start at all, then cannot
    // get its memory, then succeeds; it never stops any other way.
    set_description set;
    set.entries = {{0, "A", literal_stream("some data")}};
    int messages = 0, successes = 0;
    for (rlim_t kb = 800; kb <= 4000 && successes < 3; kb += 20) {
        write_set(work, "G", set);
        std::string out, err;
        int status = run_limited(work, tmp, kb, &out, &err);
        // Below some limit the C library cannot even start the program.
        if (out.empty() && (status >= 128 || err.find("glibc") != std::string::npos)) continue;
        if (status == 0) {
            ++successes;
            EXPECT_EQ(out, "Uncompressing A\nAll done!\n\n") << kb << " KB";
            continue;
        }
        EXPECT_EQ(status, 1) << kb << " KB: " << out;
        EXPECT_EQ(out.substr(out.size() >= 34 ? out.size() - 34 : 0), "Could not allocate enough memory.\n")
            << kb << " KB: " << out;
        EXPECT_TRUE(path_exists(at("G.000")));
        ++messages;
    }
    EXPECT_GT(messages, 0) << "no limit made the memory run out";
    EXPECT_GT(successes, 0);
}

}  // namespace
