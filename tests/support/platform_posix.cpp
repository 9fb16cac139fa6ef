/*
 * Carries out the tests' host operations through POSIX and Linux calls, from links, owners and
 * mounts to runs of a program under a memory limit or on a pseudo-terminal. The short functions
 * hand back the system call's own 0 or -1, or turn it into a bool. The longer ones fork, so that a
 * change of user, limits or descriptors happens in the child and leaves the test process as it
 * was. The child leaves through exec or _exit, and the parent drains whatever output it collects
 * before it reaps the child.
 */
#include "platform.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>

#include "tool_run.h"

int make_directory(const std::string &path, unsigned mode) { return mkdir(path.c_str(), (mode_t)mode); }
int make_symlink(const std::string &target, const std::string &path) { return symlink(target.c_str(), path.c_str()); }
int make_hard_link(const std::string &existing, const std::string &path) {
    return link(existing.c_str(), path.c_str());
}
int make_fifo(const std::string &path) { return mkfifo(path.c_str(), 0600); }

std::string link_target(const std::string &path) {
    char target[4096];
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure gives an empty string, and a target longer than the buffer is cut to 4096 bytes.
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    return std::string(target, n > 0 ? (size_t)n : 0);
}

bool is_file_of_one_link(const std::string &path) {
    struct stat st;
    // lstat looks at the name itself, so a symlink to a regular file gives false, as does a file
    // with a second hard link (st_nlink 2).
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

int change_mode(const std::string &path, unsigned mode) { return chmod(path.c_str(), (mode_t)mode); }
bool running_as_root() { return geteuid() == 0; }

int send_signal(int pid, int sig) { return kill((pid_t)pid, sig); }

int ended_process_id() {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    // Until it is waited for, the ended child stays a zombie and its id still counts as a live
    // process. After this the id names nothing, as long as the system does not hand it out again.
    if (gone > 0) waitpid(gone, nullptr, 0);
    return (int)gone;
}

// Read from /etc/passwd itself: the C library's user lookup would tie the
// static test programs of a cross build to the shared libraries of its
// name services.
bool nobody_ids(int *uid, int *gid) {
    std::istringstream passwd(read_file("/etc/passwd"));
    std::string line;
    while (std::getline(passwd, line)) {
        // name:password:uid:gid:...
        std::istringstream fields(line);
        std::string name, password, user, group;
        // The fields are taken strictly in order, so "nobody:x:65534:65534:..." leaves "65534" in
        // both user and group. The digit checks come before std::stoi, which would throw on text
        // that is not a number. When no line fits, *uid and *gid stay untouched.
        if (std::getline(fields, name, ':') && name == "nobody" && std::getline(fields, password, ':') &&
            std::getline(fields, user, ':') && std::getline(fields, group, ':') && !user.empty() && !group.empty() &&
            user.find_first_not_of("0123456789") == std::string::npos &&
            group.find_first_not_of("0123456789") == std::string::npos) {
            *uid = std::stoi(user);
            *gid = std::stoi(group);
            return true;
        }
    }
    return false;
}

bool become_user(int uid, int gid) {
    // The order matters: once the user id is no longer root's, the process may not change its
    // groups any more. Setting the real, effective and saved ids together leaves no way back, so
    // callers here do this in a forked child.
    return setgroups(0, nullptr) == 0 && setresgid((gid_t)gid, (gid_t)gid, (gid_t)gid) == 0 &&
           setresuid((uid_t)uid, (uid_t)uid, (uid_t)uid) == 0;
}

bool user_may_reach(const std::string &path, int uid, int gid) {
    const char *p = path.c_str();
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (!become_user(uid, gid)) _exit(1);
        struct stat st;
        // This stat already runs as the other user, so a parent directory that user may not search
        // fails here.
        if (stat(p, &st) != 0) _exit(1);
        // The | binds tighter than the ?:, so a directory needs X_OK alone and a file needs both
        // R_OK and X_OK. access judges by the real ids, which become_user has set too.
        _exit(access(p, S_ISDIR(st.st_mode) ? X_OK : R_OK | X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int change_owner(const std::string &path, int uid, int gid) { return chown(path.c_str(), (uid_t)uid, (gid_t)gid); }

bool mount_tmpfs(const std::string &dir, const std::string &options) {
    if (geteuid() != 0) return false;
    // The result is ignored because the directory may exist already; if it could not be made, the
    // mount below fails instead.
    mkdir(dir.c_str(), 0700);
    return mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool remount_read_only(const std::string &dir) {
    // MS_REMOUNT changes the flags of the mount already at dir, so its files stay in place;
    // without it a second, empty tmpfs would cover them.
    return mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// MNT_DETACH takes the mount out of the tree at once, even while something still uses it.
void unmount(const std::string &dir) { umount2(dir.c_str(), MNT_DETACH); }

long peak_memory_kib() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // Linux gives ru_maxrss in KiB. It is the high-water mark of this process since its start, so
    // it does not fall when memory is freed.
    return ru.ru_maxrss;
}

// Standard output comes back through a pipe and standard error through a file beside tmp. With a
// single pipe to drain, a plain read loop is enough and the child cannot block on an unread second
// one.
int run_with_address_limit(const std::string &binary, const std::string &cwd, const std::string &tmp,
                           unsigned long kb, const std::vector<std::string> &args, std::string *out,
                           std::string *err) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::string err_path = tmp + "/../stderr";
    // argv[0] is the bare file name: "/a/b/tool" gives "tool". Without a slash npos + 1 wraps to 0
    // and the whole string is kept. execv below still gets the full path.
    std::vector<std::string> strings{binary.substr(binary.find_last_of('/') + 1)};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // The pointers lead into strings, which must not grow or change from here until the exec.
    for (auto &s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(e, 2);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        setenv("TMP", tmp.c_str(), 1);
        // The limit is in bytes, so kb = 65536 becomes 67108864. It is set in the child alone and
        // survives the exec, so it binds the program and not the test process.
        struct rlimit as = {(rlim_t)kb * 1024, (rlim_t)kb * 1024};
        setrlimit(RLIMIT_AS, &as);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // The parent's copy of the writing end has to go, or the read loop would never see the end of
    // the output.
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    *err = read_file(err_path);
    // A death by signal reads as 128 plus its number, so SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Occurrences of `what` in `text`.
static size_t occurrences(const std::string &text, const std::string &what) {
    size_t n = 0;
    // The search resumes behind each match, so "aaaa" holds "aa" twice, not three times. An empty
    // `what` counts as 0; without that test the loop would not advance.
    for (size_t at = text.find(what); !what.empty() && at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Standard error goes to the pseudo-terminal and standard output to a pipe, so the two can be told
// apart. Standard input is the terminal when there are answers to type, else the null device.
terminal_run run_on_terminal(const std::string &binary, const std::string &cwd,
                             const std::vector<std::string> &args, const terminal_answers *answers) {
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {-1, "openpty failed", ""};
    int out_pipe[2];
    if (pipe(out_pipe) != 0) return {-1, "pipe failed", ""};
    std::vector<std::string> strings{binary};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // TIOCSCTTY works only for a session leader that has no controlling terminal yet, which
        // setsid provides.
        setsid();
        // The terminal is the session's own, as a shell's is.
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 2);
        dup2(out_pipe[1], 1);
        if (answers) {
            dup2(slave, 0);
        } else {
            int null_in = open("/dev/null", O_RDONLY);
            dup2(null_in, 0);
        }
        close(master);
        close(slave);
        close(out_pipe[0]);
        close(out_pipe[1]);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held the slave side open, the master would not report that the child is
    // gone.
    close(slave);
    close(out_pipe[1]);
    terminal_run r{-1, "", ""};
    struct pollfd fds[2] = {{master, POLLIN, 0}, {out_pipe[0], POLLIN, 0}};
    int open_fds = 2;
    size_t typed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    bool killed = false;
    while (open_fds > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        int ready = poll(fds, 2, (int)left.count());
        if (ready < 0) break;
        if (ready == 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {  // EIO on the master once the child is gone
                close(fds[i].fd);
                // poll skips negative descriptors, so the closed stream drops out while the other
                // is still read.
                fds[i].fd = -1;
                --open_fds;
            } else {
                (i == 0 ? r.err : r.out).append(buf, (size_t)n);
            }
        }
        if (!answers) continue;
        // Questions are counted over the whole of r.err so far, so one that arrives split between
        // two reads is still found. With two questions seen and one line typed, lines[1] is typed
        // next. The terminal echoes typed lines into r.err unless the program turns that off, so
        // an answer that contains question_end would count as a question.
        for (size_t asked = occurrences(r.err, answers->question_end); typed < asked && typed < answers->lines.size();
             ++typed) {
            std::string line = answers->lines[typed] + "\n";
            if (write(master, line.data(), line.size()) != (ssize_t)line.size()) break;
        }
    }
    for (int i = 0; i < 2; ++i)
        if (fds[i].fd >= 0) close(fds[i].fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // Both a run killed at the deadline and one ended by a signal read as -1.
    r.status = WIFEXITED(status) && !killed ? WEXITSTATUS(status) : -1;
    return r;
}

void set_alarm(unsigned seconds) { alarm(seconds); }

unsigned file_mode(const std::string &path) {
    struct stat st;
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits:
    // 0100644 becomes 0644. A failed lstat gives 0, the same as a file of mode 0.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
