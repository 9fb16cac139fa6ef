// Running the tools, scratch directories and snapshots on a POSIX host.
#include "tool_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

std::string make_scratch_dir() {
    std::string base = fs::temp_directory_path().string() + "/torvask-test-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable copy with its own terminating
    // zero.
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    return buf.data();
}

void remove_tree(const std::string &path) {
    std::error_code ec;
    // Make read-only directories removable again first.
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The mode is changed while the iterator stands on the directory, before increment goes
        // into it. Symlinks are left out because chmod follows them and could change something
        // outside the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
    }
    fs::remove_all(path, ec);
}

// The environment and argument lists are built before the fork, which leaves the child only
// descriptors, limits and the exec to deal with. The caller owns the two reading ends and the
// process, and collect_run closes the former and reaps the latter.
launched launch_binary(const std::string &binary, const std::string &cwd, const std::vector<std::string> &args,
                       const std::map<std::string, std::string> &env, const launch_options &opts) {
    int out_pipe[2], err_pipe[2];
    int terminal = -1;
    if (opts.out_on_terminal) {
        if (openpty(&out_pipe[0], &out_pipe[1], nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        // Raw: the bytes arrive as the tool wrote them, no "\r" added.
        struct termios raw;
        tcgetattr(out_pipe[1], &raw);
        cfmakeraw(&raw);
        tcsetattr(out_pipe[1], TCSANOW, &raw);
        // The pair is used like a pipe from here on, with the master as reading end and the slave
        // as writing end.
        terminal = out_pipe[1];
    } else if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    // Close-on-exec applies to these descriptors but not to the copies dup2 makes on 1 and 2, so
    // the program keeps its standard streams and nothing else of the pipes.
    if (pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::map<std::string, std::string> vars;
    for (char **e = environ; *e; ++e) {
        const char *eq = strchr(*e, '=');
        if (eq) vars[std::string(*e, (size_t)(eq - *e))] = eq + 1;
    }
    // These are removed before env is merged, so that values from the test runner's own
    // environment do not reach the tool while a test can still set them.
    vars.erase("TMP");
    vars.erase("TMPDIR");
    vars.erase("TORVASK_FAIL_CALL");
    vars.erase("TORVASK_TRACE_CALLS");
    // The default depends on the key, not its value: an env with TMP set to "\x01" skips it, and
    // the loop below then leaves TMP unset.
    if (!env.count("TMP")) {
        std::string tmp = cwd + "/../tmp";
        mkdir(tmp.c_str(), 0700);
        vars["TMP"] = tmp;
    }
    for (auto &[k, v] : env) {
        if (v == "\x01") vars.erase(k);
        else vars[k] = v;
    }
    std::vector<std::string> env_strings;
    for (auto &[k, v] : vars) env_strings.push_back(k + "=" + v);
    std::vector<char *> envp, argv;
    // The pointers lead into env_strings, so that list has to be complete before the first one is
    // taken; the same holds for arg_strings.
    for (auto &s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_strings{binary};
    arg_strings.insert(arg_strings.end(), args.begin(), args.end());
    for (auto &s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        if (terminal >= 0) {
            setsid();
            ioctl(terminal, TIOCSCTTY, 0);
        }
        dup2(out_pipe[1], 1);
        // Each later choice replaces descriptor 1 again, so a file to append to wins over the
        // pipe, and an unread pipe over both.
        if (!opts.out_append_to.empty()) {
            int to = open(opts.out_append_to.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            if (to < 0 || dup2(to, 1) < 0) _exit(127);
        }
        if (opts.out_unread) {
            int unread[2];
            // With the reading end closed first, the program's first write already meets a broken
            // pipe. An ignored SIGPIPE stays ignored across exec, so the write then fails with
            // EPIPE instead of ending the program.
            if (pipe(unread) != 0 || close(unread[0]) != 0 || dup2(unread[1], 1) < 0) _exit(127);
            signal(SIGPIPE, opts.sigpipe_ignored ? SIG_IGN : SIG_DFL);
        }
        dup2(err_pipe[1], 2);
        // Only 1 and 2 may hold the pipes: a server left in the background
        // must be able to let go of them.
        close(out_pipe[0]);
        close(err_pipe[0]);
        // An end that itself has number 1 or 2 serves as the standard stream and must stay open.
        if (out_pipe[1] > 2) close(out_pipe[1]);
        if (err_pipe[1] > 2) close(err_pipe[1]);
        // A runaway writer must not fill the disk.
        struct rlimit fsize = {(rlim_t)opts.file_limit, (rlim_t)opts.file_limit};
        setrlimit(RLIMIT_FSIZE, &fsize);
        int in = open(opts.in_from.empty() ? "/dev/null" : opts.in_from.c_str(), O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0) _exit(127);
        // The files above are opened before the switch, with the caller's rights, whereas chdir
        // and execve happen as the new user, who must be able to reach cwd and the binary. The
        // status 126 tells a failed switch from the other setup failures, which give 127.
        if (opts.uid >= 0 && !become_user(opts.uid, opts.gid)) _exit(126);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        execve(binary.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // If the parent kept its writing ends, collect_run would not see the output end.
    close(out_pipe[1]);
    close(err_pipe[1]);
    launched l;
    l.pid = pid;
    l.out = out_pipe[0];
    l.err = err_pipe[0];
    l.out_is_data = opts.out_is_data;
    return l;
}

// Both streams are polled together, so the program cannot block on a full pipe while the other is
// being read. The loop ends when both have closed, not when the process exits: a background
// process that still holds one keeps it waiting up to the limit.
run_result collect_run(launched *l, std::chrono::seconds limit) {
    run_result r;
    struct pollfd fds[2] = {{l->out, POLLIN, 0}, {l->err, POLLIN, 0}};
    int open_fds = 2;
    // A run that hangs is killed at the limit and reported as killed.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (open_fds > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(l->pid, SIGKILL);
            break;
        }
        // A timeout returns 0 with no events set, so the inner loop skips both streams and the
        // next pass finds the deadline reached.
        if (poll(fds, 2, (int)left.count()) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            // A terminal whose other side has closed reads as an error.
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            } else {
                (i == 0 ? r.out : r.err).append(buf, (size_t)n);
            }
        }
    }
    for (auto &fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    int status = 0;
    // The status can be read only after this wait, which also removes the zombie. A run killed at
    // the limit gives 128 + 9 = 137.
    waitpid(l->pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

static void take_snapshot(const std::string &dir, const std::string &rel, std::map<std::string, std::string> *out) {
    std::vector<std::string> names;
    // The names are collected and the directory closed before any recursion, so a deep tree does
    // not hold one descriptor per level. A directory that cannot be opened simply adds no entries
    // below its own.
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
    }
    for (const std::string &name : names) {
        std::string path = dir + "/" + name, key = rel + name;
        struct stat st;
        // lstat keeps a symlink from being followed, so a link to a directory is recorded as a
        // link and cannot lead the recursion out of the tree or into a cycle. An entry that has
        // vanished since the listing is left out.
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            (*out)[key + "/"] = "directory";
            take_snapshot(path, key + "/", out);
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            ssize_t n = readlink(path.c_str(), target, sizeof target);
            (*out)[key] = "link to " + std::string(target, n > 0 ? (size_t)n : 0);
        } else if (S_ISREG(st.st_mode)) {
            (*out)[key] = "file " + read_file(path);
        } else {
            (*out)[key] = "special";
        }
    }
}

std::map<std::string, std::string> tree_snapshot(const std::string &dir) {
    std::map<std::string, std::string> s;
    // The empty prefix makes the keys relative to dir, such as "sub/" and "sub/file"; dir itself
    // gets no entry.
    take_snapshot(dir, "", &s);
    return s;
}
