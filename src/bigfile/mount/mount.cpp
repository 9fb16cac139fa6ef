// bigfile mount NAME DIR: the set as a read-only folder. The set is walked
// once, each entry decoded to nowhere for its size (on the decode pool's
// workers, as list does), and the tree extract would write is served
// through FUSE; each entry's data is decoded again when it is read
// (mount_read.h).
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "bigfile/byte_size.h"
#include "bigfile/commands.h"
#include "bigfile/failure.h"
#include "bigfile/mount/mount_access.h"
#include "bigfile/mount/mount_read.h"
#include "bigfile/mount/mount_serve.h"
#include "bigfile/mount/mount_tree.h"
#include "bigfile/options.h"
#include "bigfile/read/decode_jobs.h"
#include "bigfile/read/entry_decode.h"
#include "bigfile/read/inspect.h"
#include "bigfile/report.h"
#include "host/host_tree.h"
#include "set_files/set_reader.h"

static const char mount_help[] =
    "usage: bigfile mount NAME DIR [-n N] [--cache-size SIZE] [-o OPTIONS] [-f]\n"
    "                     [-j N] [--raw-names] [--quiet]\n"
    "\n"
    "Shows the set as a read-only folder on DIR (FUSE): the tree extract\n"
    "would write, its directories as directories, each file as large as it\n"
    "decodes and with the time of the big file its data starts in. Each\n"
    "entry is decoded once when the set is mounted, for its size, and again\n"
    "when it is first read; what is read is kept in a cache of SIZE. A bad\n"
    "entry reads as an I/O error, its reason on standard error, which the\n"
    "mount keeps in the background too (standard input and output it lets\n"
    "go); what extract could not write is left out, with the reason.\n"
    "\"fusermount3 -u DIR\" ends the mount: the status is then 0. Exit status\n"
    "1 when the set cannot be read or DIR cannot be mounted on.\n"
    "  -n N, --count N          the set is N big files\n"
    "  --cache-size SIZE        keep up to SIZE of decoded data (bytes, or k\n"
    "                           or M, 1024-based; default 64M; 0: none)\n"
    "  -o OPTIONS, --options OPTIONS\n"
    "                           who may read it, separated by commas:\n"
    "                           allow_other (every user, as the modes let\n"
    "                           them), allow_root (root too), uid=N, gid=N\n"
    "                           (the owner shown), umask=M (octal mode bits\n"
    "                           taken away), ro; nothing makes it writable\n"
    "  -f, --foreground         stay in the foreground until unmounted\n"
    "  -j N, --jobs N           decode N entries at once while mounting\n"
    "                           (default: one per CPU)\n"
    "  --raw-names              names with the bytes as stored\n"
    "  -q, --quiet              only the failures: no progress\n";

static const option_def mount_options[] = {{"count", 'n', true},   {"cache-size", 0, true}, {"options", 'o', true},
                                           {"foreground", 'f', false}, {"jobs", 'j', true},  {"help", 'h', false},
                                           {nullptr, 0, false}};

// One entry taken, put in the tree at its turn: decoded by a worker from
// where its data lies for its size, unless its fields were refused.
struct mount_job {
    mount_node file;
    std::string path;     // as the host names it
    std::string refusal;  // why it is left out, known from the walk
    bool decode = false;
    // Set by the worker, which allocates nothing.
    entry_outcome outcome;
    entry_read_result read;
};

struct mount_run {
    inspect_set set;
    bool raw_names = false;
    mount_tree tree;
    unsigned jobs = 1;
    decode_pool pool;
    std::vector<mount_job> ring;
};

static uint64_t big_file_time(const mount_run *m, int index) {
    const set_reader *reader = &m->set.reader;
    return reader->files[(size_t)(index >= 0 && index < set_count(reader) ? index : 0)].modified;
}

static void run_mount_job(void *ctx, size_t slot, entry_source *source) {
    mount_run *m = static_cast<mount_run *>(ctx);
    mount_job &job = m->ring[slot];
    if (job.decode) job.outcome = decode_entry_at(source, job.file.at, nullptr, nullptr, &job.read);
}

// Puts the entries at the front that are decoded in the tree, in stored
// order, so that the tree is the same for every -j; with `all`, waits for
// every one.
static void place_ready(mount_run *m, bool all) {
    size_t slot;
    while (decode_pool_front(&m->pool, &slot, all)) {
        mount_job &job = m->ring[slot];
        mount_node &file = job.file;
        std::string why = job.refusal;
        if (job.decode) {
            file.size = job.outcome.decoded;
            file.fault = job.read.state != SET_DATA_OK ? entry_read_failure(&m->set.reader, job.read)
                                                       : decoder_failure(job.outcome);
        }
        long hidden = 0;
        if (why.empty() && !mount_add_file(&m->tree, job.path, file, &hidden, &why)) why += " (left out)";
        if (!why.empty()) {
            complain(&m->set.progress, "entry %ld, %s: %s\n", file.position, file.stored.c_str(), why.c_str());
        } else {
            if (hidden)
                complain(&m->set.progress, "entry %ld, %s: shown in place of entry %ld of the same path\n",
                         file.position, file.stored.c_str(), hidden);
            if (!file.fault.empty())
                complain(&m->set.progress, "bad entry %ld, %s: %s (reading it fails)\n", file.position,
                         file.stored.c_str(), file.fault.c_str());
        }
        decode_pool_pop(&m->pool);
    }
}

// The entry's data is passed over here; a worker reads and decodes it.
static long mount_visit(void *ctx, const layout_entry &entry, const std::string &refusal,
                        const std::string &pass_failure) {
    mount_run *m = static_cast<mount_run *>(ctx);
    set_reader *reader = &m->set.reader;
    size_t slot;
    while (!decode_pool_room(&m->pool, &slot)) {
        size_t front;
        decode_pool_front(&m->pool, &front, true);
        place_ready(m, false);
    }
    mount_job &job = m->ring[slot];
    job = mount_job{};
    job.file.position = m->set.position;
    job.file.stored = shown_name(entry.destination, m->raw_names);
    job.path = inspect_host_name(entry.destination, m->raw_names);
    if (!refusal.empty()) {
        job.refusal = (pass_failure.empty() ? refusal : refusal + "; " + pass_failure) + " (left out)";
    } else if (!inspect_locate_data(&m->set, entry.compressed_length, &job.file.at)) {
        // Shown, and read as an I/O error.
        job.file.fault = inspect_entry_failure(&m->set, entry_outcome{});
    } else {
        job.decode = true;
    }
    job.file.modified = big_file_time(m, set_data_first_big_file(&reader->cursor));
    decode_pool_add(&m->pool);
    place_ready(m, false);
    return m->set.position;
}

// The listed directories, then every entry: false when the header cannot
// be read (reported), since nothing of the set can be found then.
static bool build_tree(mount_run *m) {
    std::string stopped;
    if (!inspect_read_header(&m->set, &stopped)) {
        complain(&m->set.progress, "%s\n", stopped.c_str());
        return false;
    }
    mount_tree_setup(&m->tree, big_file_time(m, 0));
    for (int i = 0; i < m->set.count; ++i) {
        const char *listed = inspect_directory(&m->set, i);
        std::string why;
        if (!mount_add_directory(&m->tree, inspect_host_name(listed, m->raw_names), big_file_time(m, 0), &why))
            complain(&m->set.progress, "listed directory %d, %s: %s (left out)\n", i + 1,
                     shown_name(listed, m->raw_names).c_str(), why.c_str());
    }
    decode_pool_start(&m->pool, m->jobs, &m->set.reader, run_mount_job, m);
    m->ring.resize(m->pool.capacity);
    stopped = inspect_walk(&m->set, mount_visit, m);
    place_ready(m, true);
    decode_pool_stop(&m->pool);
    m->ring.clear();
    if (!stopped.empty()) complain(&m->set.progress, "stopped: %s; the entries before are shown\n", stopped.c_str());
    set_close(&m->set.reader);
    return true;
}

// DIR as a directory to mount on: false with the reason told when it is none.
static bool dir_usable(const std::string &dir) {
    host_info info = host_stat(dir.c_str(), true);
    if (info.kind == HOST_KIND_DIRECTORY) return true;
    failure why = info.kind == HOST_KIND_UNKNOWN || info.kind == HOST_KIND_MISSING
                      ? failed_call("cannot mount on", dir)
                      : failure{"cannot mount on", dir, ENOTDIR};
    complain(nullptr, "%s\n", failure_words(why).c_str());
    return false;
}

const option_def *const mount_option_tables[] = {mount_options, nullptr};

int command_mount(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, mount_option_tables, &opts, &error)) return usage_error("mount", error);
    if (opts.has("help")) {
        fputs(mount_help, stdout);
        return 0;
    }
    if (!mount_built_in) {
        complain(nullptr, "mount is not built in: this bigfile was built without libfuse3 or statically (see README)\n");
        return EXIT_USAGE;
    }
    if (opts.positional.size() != 2) return usage_error("mount", "mount takes NAME and DIR");
    if (!check_path_arguments({opts.positional[1]}, "DIR", &error)) return usage_error("mount", error);
    uint64_t cache_size = MOUNT_CACHE_DEFAULT;
    if (opts.has("cache-size") && !parse_byte_size(opts.given.at("cache-size"), 0, UINT64_MAX / 2, &cache_size))
        return usage_error("mount", "--cache-size \"" + opts.given.at("cache-size") +
                                        "\": give bytes, or a size in k, M or G (1024-based)");
    mount_access access;
    if (opts.every.count("options") && !mount_read_access(opts.every.at("options"), &access, &error))
        return usage_error("mount", error);
    mount_run m;
    if (!parse_jobs(opts, &m.jobs, &error)) return usage_error("mount", error);
    m.raw_names = opts.has("raw-names");
    std::string dir = opts.positional[1];
    if (!dir_usable(dir)) return EXIT_DATA_ERROR;
    // NAME alone is the set's: DIR is no pattern.
    parsed_options named = opts;
    named.positional.resize(1);
    if (int status = inspect_open(&m.set, named, "mount")) return status;
    if (!build_tree(&m)) return EXIT_DATA_ERROR;

    mount_reader reader;
    mount_reader_setup(&reader, &m.set.reader, &m.tree, cache_size);
    mount_service service;
    service.tree = &m.tree;
    service.reader = &reader;
    service.source = m.set.name;
    service.dir = dir;
    service.foreground = opts.has("foreground");
    service.access = access;
    int status = mount_serve(&service);
    mount_reader_close(&reader);
    return status;
}
