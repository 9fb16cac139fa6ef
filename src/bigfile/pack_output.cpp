#include "set/paths.h"
#include "bigfile/pack_output.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "set/layout_format.h"
#include "host/host.h"
#include "host/host_tree.h"

// Host paths of the temporary big files; filled before the count grows, so
// that the signal handler only ever sees whole names. They are at file
// scope because the handler can reach nothing else.
static char *temp_paths[LAYOUT_MAX_BIG_FILES];
static volatile sig_atomic_t temp_count;

static void remove_temporaries_on_signal(int sig) {
    for (int i = 0; i < temp_count; ++i) host_delete_in_signal(temp_paths[i]);
    signal(sig, SIG_DFL);
    raise(sig);
}

// The name a big file of the set is given: NAME and ".NNN".
static std::string output_name(const pack_output *o, int index) { return big_file_name(o->base, index); }

// The DOS path of a name in the output directory, for the host layer.
static std::string reach(const pack_output *o, const std::string &name) { return host_reach_as_dos(o->dir + name); }

bool output_prepare(pack_output *o, const std::string &dir, const std::string &base, bool replace,
                    std::string *error) {
    *o = pack_output{};
    o->dir = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    o->base = base;
    o->replacing = replace;
    temp_count = 0;
    if (!o->dir.empty() && host_stat(o->dir.c_str(), true).kind != HOST_KIND_DIRECTORY) {
        *error = "no such directory: " + dir;
        return false;
    }
    if (reach(o, output_name(o, 0)).empty()) {
        *error = "cannot write into " + dir + " (a \"\\\" in its path)";
        return false;
    }
    if (!replace && host_exists_dos(reach(o, output_name(o, 0)).c_str()) != HOST_MISSING) {
        *error = o->dir + output_name(o, 0) + " exists (use --force to replace the set)";
        return false;
    }
    signal(SIGINT, remove_temporaries_on_signal);
    signal(SIGTERM, remove_temporaries_on_signal);
    signal(SIGHUP, remove_temporaries_on_signal);
    return true;
}

static bool close_current(pack_output *o) {
    if (!o->current) return true;
    host_file *f = o->current;
    o->current = nullptr;
    // A full disk may show only at the flush or the close.
    bool flushed = host_flush(f) == 0;
    bool closed = host_close(f) == 0;
    if (!flushed || !closed) o->failure = "write error in " + o->dir + output_name(o, temp_count - 1);
    return flushed && closed;
}

bool output_start(void *ctx, int index) {
    pack_output *o = static_cast<pack_output *>(ctx);
    if (!close_current(o)) return false;
    char name[64];
    snprintf(name, sizeof name, ".bigfile-%ld-%03d.tmp", (long)getpid(), index);
    std::string dos = reach(o, name);
    if (host_exists_dos(dos.c_str()) != HOST_MISSING) {
        o->failure = "temporary name in use: " + o->dir + name;
        return false;
    }
    temp_paths[index] = strdup(host_map_dos_path(dos.c_str()).c_str());
    temp_count = index + 1;
    o->current = host_open_dos(dos.c_str(), "wb");
    if (!o->current) o->failure = "cannot create " + o->dir + name;
    return o->current != nullptr;
}

bool output_write(void *ctx, const unsigned char *data, size_t size) {
    pack_output *o = static_cast<pack_output *>(ctx);
    o->written += size;
    if (host_write(data, size, o->current) == size) return true;
    o->failure = "write error in " + o->dir + output_name(o, temp_count - 1);
    return false;
}

void output_abandon(pack_output *o) {
    if (o->current) host_close(o->current);
    o->current = nullptr;
    for (int i = 0; i < temp_count; ++i) host_delete(temp_paths[i]);
}

bool output_finish(pack_output *o, int count, std::string *error, std::string *warning) {
    if (!close_current(o)) {
        *error = o->failure;
        output_abandon(o);
        return false;
    }
    if (!o->replacing) {
        for (int i = 0; i < count; ++i) {
            if (host_exists_dos(reach(o, output_name(o, i)).c_str()) != HOST_MISSING) {
                *error = o->dir + output_name(o, i) + " exists (use --force to replace the set)";
                output_abandon(o);
                return false;
            }
        }
    }
    // Old big files of the name are moved aside first and put back if any
    // step fails, so that replacing a set never leaves half of one. No
    // signal may cut this short.
    sigset_t stop_signals, before;
    sigemptyset(&stop_signals);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop_signals, sig);
    sigprocmask(SIG_BLOCK, &stop_signals, &before);
    std::vector<std::string> finals(count), asides;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        // An existing big file of the name (any case) is replaced in place.
        finals[i] = host_map_dos_path(reach(o, output_name(o, i)).c_str());
        if (host_exists_dos(reach(o, output_name(o, i)).c_str()) == HOST_MISSING) {
            asides.emplace_back();
            continue;
        }
        char name[64];
        snprintf(name, sizeof name, ".bigfile-%ld-old-%03d.tmp", (long)getpid(), i);
        asides.push_back(host_map_dos_path(reach(o, name).c_str()));
        if (host_rename(finals[i].c_str(), asides[i].c_str()) != 0) {
            *error = "cannot move " + finals[i] + " aside";
            asides.back().clear();
            ok = false;
        }
    }
    int renamed = 0;
    for (; ok && renamed < count; ++renamed) {
        if (host_rename(temp_paths[renamed], finals[renamed].c_str()) != 0) {
            *error = "cannot rename " + std::string(temp_paths[renamed]) + " to " + finals[renamed];
            ok = false;
            break;
        }
    }
    if (!ok) {
        for (int j = 0; j < renamed; ++j) host_delete(finals[j].c_str());
        for (int j = renamed; j < count; ++j) host_delete(temp_paths[j]);
        for (size_t j = 0; j < asides.size(); ++j)
            if (!asides[j].empty()) host_rename(asides[j].c_str(), finals[j].c_str());
        temp_count = 0;
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return false;
    }
    for (const std::string &aside : asides)
        if (!aside.empty()) host_delete(aside.c_str());
    sigprocmask(SIG_SETMASK, &before, nullptr);
    temp_count = 0;
    // Big files of an older set after the new last one would be read as part
    // of the new set by anyone who does not give the count.
    for (int i = count; i < LAYOUT_MAX_BIG_FILES; ++i) {
        std::string dos = reach(o, output_name(o, i));
        if (host_exists_dos(dos.c_str()) == HOST_MISSING) break;
        if (!o->replacing) {
            *warning = o->dir + output_name(o, i) + " of an older set is left; give the count " +
                       std::to_string(count) + " when reading the new set";
            break;
        }
        host_delete(host_map_dos_path(dos.c_str()).c_str());
    }
    return true;
}
