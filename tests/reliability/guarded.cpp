/*
 * Builds a scratch directory, launches the tool inside it under limits, and then reports what
 * changed where it should not have. Launches that return at once and runs that wait meet in one
 * static helper, which fills in the temporary directory variables and the file size limit; the
 * waiting ones then pass the result to collect_run. The snapshot of big files and the damage
 * report only read the disk, so a test can call them before and after a run and compare.
 */
#include "guarded.h"

#include <cctype>
#include <filesystem>

static const char canary_bytes[] = "canary: must stay as it is\n";

std::map<std::string, std::string> big_files_in(const std::string &dir, const std::string &name) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    std::error_code ec;
    // An error from opening or advancing ends the loop without throwing, so a directory that can't
    // be opened gives an empty map.
    for (auto it = fs::directory_iterator(to_path(dir), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string n = from_path(it->path().filename());
        // For name "G", "G.001" matches (1 + 4 characters), while "G.01" and "G.0001" fail on
        // length. The length test comes first because it keeps the indexing below in range. The
        // comparison is case-sensitive.
        if (n.size() == name.size() + 4 && n.compare(0, name.size(), name) == 0 && n[name.size()] == '.' &&
            isdigit((unsigned char)n[name.size() + 1]) && isdigit((unsigned char)n[name.size() + 2]) &&
            isdigit((unsigned char)n[name.size() + 3])) {
            std::string path = dir + "/" + n;
            // Anything but a regular file standing in for a big file is
            // recorded by its kind (a symlink by its target too), never read.
            std::error_code sec;
            // symlink_status looks at the entry itself; status would follow a link and report its
            // target's kind.
            fs::file_status st = fs::symlink_status(it->path(), sec);
            if (sec) continue;
            if (fs::is_regular_file(st)) {
                files[n] = read_file(path);
            } else if (fs::is_symlink(st)) {
                files[n] = "<link to " + link_target(path) + ">";
            } else {
                files[n] = fs::is_directory(st) ? "<dir>" : "<special>";
            }
        }
    }
    return files;
}

guarded_dirs make_guarded_dirs() {
    guarded_dirs d;
    d.root = make_scratch_dir();
    d.work = d.root + "/work";
    d.tmp = d.root + "/tmp";
    d.tmp2 = d.root + "/tmp2";
    d.outside = d.root + "/outside";
    for (auto *p : {&d.work, &d.tmp, &d.tmp2, &d.outside}) make_directory(*p, 0700);
    write_file(d.outside + "/canary", canary_bytes);
    return d;
}

run_result run_guarded(const guarded_dirs &d, const std::vector<std::string> &args,
                       std::map<std::string, std::string> env) {
    return run_guarded_with(d, args, std::move(env), {});
}

// Values the caller put in env win over these defaults, but a file_limit set in opts is
// overwritten.
static launched launch_guarded_binary(const std::string &binary, const guarded_dirs &d,
                                      const std::vector<std::string> &args, std::map<std::string, std::string> env,
                                      launch_options opts) {
    if (!env.count("TMP")) env["TMP"] = d.tmp;
    // The second choice: TMPDIR on POSIX, TEMP on Windows.
    if (!env.count("TMPDIR")) env["TMPDIR"] = d.tmp2;
    // Runs after TMPDIR is settled, so TEMP also picks up a caller's own TMPDIR.
    if (on_windows && !env.count("TEMP")) env["TEMP"] = env["TMPDIR"];
    // A bounded run: killed after 20 seconds (collect_run), and a file
    // growing past 64 MB (far beyond any set here) ends it with SIGXFSZ
    // before it fills the disk.
    opts.file_limit = 64u << 20;
    return launch_binary(binary, d.work, args, env, opts);
}

launched launch_guarded(const guarded_dirs &d, const std::vector<std::string> &args,
                        std::map<std::string, std::string> env, launch_options opts) {
    return launch_guarded_binary(torvask_binary(), d, args, std::move(env), opts);
}

run_result run_guarded_as(const guarded_dirs &d, const another_user &user, const std::vector<std::string> &args,
                          std::map<std::string, std::string> env) {
    launched l = launch_guarded_binary(user.binary(), d, args, std::move(env), user.options());
    return collect_run(&l, guarded_time_limit);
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
        // Both "work/" and "work/A" reduce to "work"; with no slash, find gives npos and the whole
        // entry is kept.
        std::string top = p.substr(0, p.find('/'));
        if (!allowed.count(top)) damage += "unexpected " + p + "\n";
    }
    // The listing is compared first, so the canary is read only when it is the sole entry there.
    if (list_tree(d.outside) != std::vector<std::string>{"canary"} ||
        read_file(d.outside + "/canary") != canary_bytes)
        damage += "the canary directory was touched\n";
    return damage;
}
