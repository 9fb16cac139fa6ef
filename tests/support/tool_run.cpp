#include "tool_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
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
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::string make_scratch_dir() {
    std::string base = fs::temp_directory_path().string() + "/torvask-test-XXXXXX";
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
        if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
    }
    fs::remove_all(path, ec);
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool path_exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> list_tree(const std::string &dir) {
    std::vector<std::string> out;
    for (auto &e : fs::recursive_directory_iterator(dir)) {
        // Lexically: a symlink is listed under its own name, not its target's.
        std::string rel = e.path().lexically_relative(dir).string();
        if (e.is_directory() && !e.is_symlink()) rel += "/";
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

static void put_le(std::string &s, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back((char)((v >> (8 * i)) & 0xFF));
}

std::string set_stream(const set_description &set) {
    std::string s;
    int64_t count = set.directory_count >= 0 || set.directory_count < -1
                        ? set.directory_count
                        : (int64_t)set.directories.size();
    put_le(s, (uint64_t)count, 2);
    for (auto &d : set.directories) {
        s += d;
        s.push_back('\0');
    }
    for (auto &e : set.entries) {
        s.push_back((char)e.directory_index);
        s += e.file_name;
        s.push_back('\0');
        put_le(s, (uint64_t)(e.length == -1 ? (int64_t)e.data.size() : e.length), 4);
        s += e.data;
    }
    return s;
}

void write_big_files(const std::string &dir, const std::string &name,
                     const std::vector<std::string> &big_files) {
    for (size_t i = 0; i < big_files.size(); ++i) {
        char ext[32];
        snprintf(ext, sizeof ext, ".%03zu", i);
        write_file(dir + "/" + name + ext, big_files[i]);
    }
}

std::vector<std::string> set_parts(const set_description &set) {
    std::string s = set_stream(set);
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t cut : set.cuts) {
        parts.push_back(s.substr(at, cut - at));
        at = cut;
    }
    parts.push_back(s.substr(at));
    return parts;
}

int write_set(const std::string &dir, const std::string &name, const set_description &set) {
    std::vector<std::string> parts = set_parts(set);
    write_big_files(dir, name, parts);
    return (int)parts.size();
}

std::string literal_stream(const std::string &data) {
    std::string out("\x00\x06", 2);
    uint32_t bits = 0;
    int n = 0;
    auto put = [&](uint32_t v, int len) {
        bits |= v << n;
        n += len;
        while (n >= 8) {
            out.push_back((char)(bits & 0xFF));
            bits >>= 8;
            n -= 8;
        }
    };
    for (unsigned char c : data) put((uint32_t)c << 1, 9);  // flag 0, then the byte
    put(1, 1);      // flag: match or end
    put(0, 7);      // the base-264 length code
    put(0xFF, 8);   // extra 255: end of data
    if (n) out.push_back((char)(bits & 0xFF));
    return out;
}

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
        terminal = out_pipe[1];
    } else if (pipe(out_pipe) != 0) {
        throw std::runtime_error("pipe");
    }
    if (pipe(err_pipe) != 0) throw std::runtime_error("pipe");
    std::map<std::string, std::string> vars;
    for (char **e = environ; *e; ++e) {
        const char *eq = strchr(*e, '=');
        if (eq) vars[std::string(*e, (size_t)(eq - *e))] = eq + 1;
    }
    vars.erase("TMP");
    vars.erase("TMPDIR");
    vars.erase("TORVASK_FAIL_CALL");
    vars.erase("TORVASK_TRACE_CALLS");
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
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(err_pipe[0]);
        // A runaway writer must not fill the disk.
        struct rlimit fsize = {(rlim_t)opts.file_limit, (rlim_t)opts.file_limit};
        setrlimit(RLIMIT_FSIZE, &fsize);
        int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, 0);
        if (opts.uid >= 0) {
            if (setgroups(0, nullptr) != 0 || setresgid((gid_t)opts.gid, (gid_t)opts.gid, (gid_t)opts.gid) != 0 ||
                setresuid((uid_t)opts.uid, (uid_t)opts.uid, (uid_t)opts.uid) != 0)
                _exit(126);
        }
        if (chdir(cwd.c_str()) != 0) _exit(127);
        execve(binary.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    return {pid, out_pipe[0], err_pipe[0]};
}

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
    waitpid(l->pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

run_result run_binary(const std::string &binary, const std::string &cwd,
                      const std::vector<std::string> &args,
                      const std::map<std::string, std::string> &env) {
    launched l = launch_binary(binary, cwd, args, env);
    return collect_run(&l, std::chrono::minutes(2));
}

std::string torvask_binary() { return TORVASK_BINARY; }
std::string bigfile_binary() { return BIGFILE_BINARY; }

static void take_snapshot(const std::string &dir, const std::string &rel, std::map<std::string, std::string> *out) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
    }
    for (const std::string &name : names) {
        std::string path = dir + "/" + name, key = rel + name;
        struct stat st;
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
    take_snapshot(dir, "", &s);
    return s;
}
