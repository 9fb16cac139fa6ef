#include "guarded.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

static const char canary_bytes[] = "canary: must stay as it is\n";

std::map<std::string, std::string> big_files_in(const std::string &dir, const std::string &name) {
    std::map<std::string, std::string> files;
    DIR *d = opendir(dir.c_str());
    if (!d) return files;
    while (struct dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() == name.size() + 4 && n.compare(0, name.size(), name) == 0 && n[name.size()] == '.' &&
            isdigit((unsigned char)n[name.size() + 1]) && isdigit((unsigned char)n[name.size() + 2]) &&
            isdigit((unsigned char)n[name.size() + 3])) {
            struct stat st;
            std::string path = dir + "/" + n;
            // Anything but a regular file standing in for a big file is
            // recorded by its kind (a symlink by its target too), never read.
            if (lstat(path.c_str(), &st) != 0) continue;
            if (S_ISREG(st.st_mode)) {
                files[n] = read_file(path);
            } else if (S_ISLNK(st.st_mode)) {
                char target[4096];
                ssize_t len = readlink(path.c_str(), target, sizeof target);
                files[n] = "<link to " + std::string(target, len > 0 ? (size_t)len : 0) + ">";
            } else {
                files[n] = S_ISDIR(st.st_mode) ? "<dir>" : "<special>";
            }
        }
    }
    closedir(d);
    return files;
}

guarded_dirs make_guarded_dirs() {
    guarded_dirs d;
    d.root = make_scratch_dir();
    d.work = d.root + "/work";
    d.tmp = d.root + "/tmp";
    d.tmp2 = d.root + "/tmp2";
    d.outside = d.root + "/outside";
    for (auto *p : {&d.work, &d.tmp, &d.tmp2, &d.outside}) mkdir(p->c_str(), 0700);
    write_file(d.outside + "/canary", canary_bytes);
    return d;
}

run_result run_guarded(const guarded_dirs &d, const std::vector<std::string> &args,
                       std::map<std::string, std::string> env) {
    if (!env.count("TMP")) env["TMP"] = d.tmp;
    if (!env.count("TMPDIR")) env["TMPDIR"] = d.tmp2;
    // A bounded run: killed after 20 seconds, and a file growing past 64 MB
    // (far beyond any set here) ends it with SIGXFSZ before it fills the disk.
    std::vector<std::string> wrapped{"-c", "ulimit -f 131072 && exec /usr/bin/timeout -s KILL 20 \"$@\"", "sh",
                                     torvask_binary()};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    return run_binary("/bin/sh", d.work, wrapped, env);
}

launched launch_guarded(const guarded_dirs &d, const std::vector<std::string> &args,
                        std::map<std::string, std::string> env, launch_options opts) {
    if (!env.count("TMP")) env["TMP"] = d.tmp;
    if (!env.count("TMPDIR")) env["TMPDIR"] = d.tmp2;
    opts.file_limit = 64u << 20;
    return launch_binary(torvask_binary(), d.work, args, env, opts);
}

run_result run_guarded_with(const guarded_dirs &d, const std::vector<std::string> &args,
                            std::map<std::string, std::string> env, launch_options opts) {
    launched l = launch_guarded(d, args, std::move(env), opts);
    return collect_run(&l, guarded_time_limit);
}

std::string outside_damage(const guarded_dirs &d, const std::set<std::string> &also_allowed) {
    std::string damage;
    std::set<std::string> allowed{"work", "tmp", "tmp2", "outside"};
    allowed.insert(also_allowed.begin(), also_allowed.end());
    for (auto &p : list_tree(d.root)) {
        std::string top = p.substr(0, p.find('/'));
        if (!allowed.count(top)) damage += "unexpected " + p + "\n";
    }
    if (list_tree(d.outside) != std::vector<std::string>{"canary"} ||
        read_file(d.outside + "/canary") != canary_bytes)
        damage += "the canary directory was touched\n";
    return damage;
}
