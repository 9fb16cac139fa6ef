// The mount through libfuse 3's high-level API: paths in, the tree's nodes
// out. Nothing here changes after the mount is made but the cache, which
// mount_read guards, so every call may run on any of libfuse's threads.
#define FUSE_USE_VERSION 31
#include "bigfile/mount/mount_serve.h"

#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "bigfile/failure.h"
#include "bigfile/mount/log_lines.h"
#include "bigfile/mount/mount_loop.h"
#include "bigfile/report.h"

const bool mount_built_in = true;

// As many as libfuse's own loop runs at most unless told otherwise.
static const unsigned MOUNT_THREADS = 10;

// The unit of st_blocks, and of the totals statfs gives in it.
static const unsigned long STAT_BLOCK = 512;

static uint64_t blocks_of(uint64_t size) { return (size + STAT_BLOCK - 1) / STAT_BLOCK; }

// What the mount serves, with the owner and modes its nodes show; and what
// statfs tells of it, the same for as long as it is mounted.
struct mount_state {
    mount_service *service;
    uid_t uid;
    gid_t gid;
    mode_t file_mode, directory_mode;
    uint64_t blocks;  // the files' blocks, as their st_blocks sum up
};

// A file opened: its node, and whether a failed read of it has been told
// (once each time it is opened).
struct open_file {
    int node;
    std::atomic<bool> told{false};
};

static mount_state *state() { return static_cast<mount_state *>(fuse_get_context()->private_data); }

static const mount_node *node_of(const char *path, fuse_file_info *fi, int *index) {
    const mount_tree *tree = state()->service->tree;
    *index = fi && fi->fh ? reinterpret_cast<open_file *>(fi->fh)->node : mount_find(tree, path);
    return *index < 0 ? nullptr : &tree->nodes[(size_t)*index];
}

// A node's inode number: its place in the tree, the root's 1, so that it
// stays the same however often the kernel forgets and looks it up again,
// and from one mount of the set to the next.
static ino_t inode_of(int index) { return (ino_t)index + 1; }

static void *on_init(fuse_conn_info *, fuse_config *config) {
    // The tree never changes while it is mounted: what the kernel has
    // learned of it stays true.
    config->kernel_cache = 1;
    config->entry_timeout = config->attr_timeout = config->negative_timeout = 86400;
    // The inode numbers are ours, in stat and in readdir alike, rather
    // than libfuse's, which are given out in the order paths are looked
    // up and anew after the kernel forgets one.
    config->use_ino = 1;
    return fuse_get_context()->private_data;
}

static int on_getattr(const char *path, struct stat *st, fuse_file_info *fi) {
    int index;
    const mount_node *node = node_of(path, fi, &index);
    if (!node) return -ENOENT;
    memset(st, 0, sizeof *st);
    st->st_ino = inode_of(index);
    st->st_uid = state()->uid;
    st->st_gid = state()->gid;
    st->st_mtim.tv_sec = st->st_atim.tv_sec = st->st_ctim.tv_sec = (time_t)(node->modified / 1000000000);
    st->st_mtim.tv_nsec = st->st_atim.tv_nsec = st->st_ctim.tv_nsec = (long)(node->modified % 1000000000);
    if (node->directory) {
        st->st_mode = S_IFDIR | state()->directory_mode;
        st->st_nlink = 2;
        for (int child : node->children)
            if (state()->service->tree->nodes[(size_t)child].directory) ++st->st_nlink;
    } else {
        st->st_mode = S_IFREG | state()->file_mode;
        st->st_nlink = 1;
        st->st_size = (off_t)node->size;
        st->st_blocks = (blkcnt_t)blocks_of(node->size);
    }
    st->st_blksize = (blksize_t)MOUNT_BLOCK;
    return 0;
}

static int on_readdir(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *fi,
                      fuse_readdir_flags) {
    int index;
    const mount_node *node = node_of(path, fi, &index);
    if (!node) return -ENOENT;
    if (!node->directory) return -ENOTDIR;
    // Each name with its inode number and its type, as stat tells them.
    auto add = [&](const char *name, int at) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = inode_of(at);
        st.st_mode = state()->service->tree->nodes[(size_t)at].directory ? S_IFDIR : S_IFREG;
        return fill(buffer, name, &st, 0, (fuse_fill_dir_flags)0) == 0;
    };
    // The root's ".." is above the mount, which the kernel answers for.
    if (!add(".", index) || !add("..", node->parent < 0 ? index : node->parent)) return -ENOMEM;
    for (int child : node->children)
        if (!add(state()->service->tree->nodes[(size_t)child].name.c_str(), child)) return -ENOMEM;
    return 0;
}

static int on_open(const char *path, fuse_file_info *fi) {
    int index;
    const mount_node *node = node_of(path, nullptr, &index);
    if (!node) return -ENOENT;
    if (node->directory) return -EISDIR;
    if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    fi->fh = reinterpret_cast<uint64_t>(new open_file{index});
    fi->keep_cache = 1;
    // The kernel would answer a read past the size itself: a bad entry's
    // reads all come here, to fail.
    if (!node->fault.empty()) fi->direct_io = 1;
    return 0;
}

static int on_read(const char *, char *buffer, size_t size, off_t offset, fuse_file_info *fi) {
    open_file *file = reinterpret_cast<open_file *>(fi->fh);
    mount_service *service = state()->service;
    std::string why;
    long long n = mount_read(service->reader, file->node, (uint64_t)offset, size, buffer, &why);
    if (n >= 0) return (int)n;
    if (!file->told.exchange(true)) {
        const mount_node &node = service->tree->nodes[(size_t)file->node];
        complain(nullptr, "bad entry %ld, %s: %s\n", node.position, node.stored.c_str(), why.c_str());
    }
    return -EIO;
}

static int on_release(const char *, fuse_file_info *fi) {
    delete reinterpret_cast<open_file *>(fi->fh);
    return 0;
}

// What the set holds, all of it used: its files' decoded size in blocks,
// so that df says what du sums, and a node for each file and directory.
// The kernel adds that the mount is read-only.
static int on_statfs(const char *, struct statvfs *st) {
    memset(st, 0, sizeof *st);
    st->f_bsize = st->f_frsize = STAT_BLOCK;
    st->f_blocks = (fsblkcnt_t)state()->blocks;
    st->f_files = (fsfilcnt_t)state()->service->tree->nodes.size();
    st->f_namemax = MOUNT_NAME_MAX;
    return 0;
}

// libfuse's own messages, as the tool's, a whole line each written at
// once, though libfuse hands some over in pieces. While the mount is being
// made they are held: the reason of "cannot mount on DIR" when that fails.
static struct {
    std::mutex lock;  // libfuse may log from any of the serving threads
    log_lines pieces;
    bool holding = false;
    std::vector<std::string> held;
} fuse_said;

static void fuse_message(fuse_log_level, const char *format, va_list args) {
    std::string piece = formatted_text(format, args);
    std::lock_guard<std::mutex> guard(fuse_said.lock);
    for (const std::string &line : log_lines_add(&fuse_said.pieces, piece)) {
        if (fuse_said.holding) fuse_said.held.push_back(line);
        else complain(nullptr, "%s\n", line.c_str());
    }
}

// Ends the holding, and a line left without its newline. With `failed`
// ("cannot mount on DIR"), what libfuse said is its reason, the lines
// joined by "; "; else each is told as it came.
static void fuse_said_told(const std::string &failed = "") {
    std::lock_guard<std::mutex> guard(fuse_said.lock);
    std::string rest = log_lines_rest(&fuse_said.pieces);
    if (!rest.empty()) fuse_said.held.push_back(rest);
    fuse_said.holding = false;
    std::string reason;
    for (const std::string &line : fuse_said.held) {
        if (failed.empty()) complain(nullptr, "%s\n", line.c_str());
        else reason += (reason.empty() ? ": " : "; ") + line;
    }
    fuse_said.held.clear();
    if (!failed.empty()) complain(nullptr, "%s%s\n", failed.c_str(), reason.c_str());
}

// The mount's options: read-only, the modes checked by the kernel, who
// besides the user who mounted it may enter (libfuse's own options, which
// fusermount3 grants a plain user as /etc/fuse.conf says), and the set's
// name in the table of mounts.
static std::string mount_options(const mount_service *service) {
    char *options = nullptr;
    fuse_opt_add_opt(&options, "ro,default_permissions,subtype=bigfile");
    if (service->access.allow_other) fuse_opt_add_opt(&options, "allow_other");
    if (service->access.allow_root) fuse_opt_add_opt(&options, "allow_root");
    fuse_opt_add_opt_escaped(&options, ("fsname=" + service->source).c_str());
    std::string out = options ? options : "";
    free(options);
    return out;
}

int mount_serve(mount_service *service) {
    fuse_operations ops;
    memset(&ops, 0, sizeof ops);
    ops.init = on_init;
    ops.getattr = on_getattr;
    ops.readdir = on_readdir;
    ops.open = on_open;
    ops.read = on_read;
    ops.release = on_release;
    ops.statfs = on_statfs;
    fuse_said.holding = true;
    fuse_set_log_func(fuse_message);
    // The owner and the modes are set here rather than by libfuse's own
    // uid=, gid= and umask=: its umask gives every file all the bits it
    // leaves, writing and running too, on a mount that is read-only.
    const mount_access &access = service->access;
    mount_state served{service,
                       access.uid >= 0 ? (uid_t)access.uid : getuid(),
                       access.gid >= 0 ? (gid_t)access.gid : getgid(),
                       (mode_t)(0444 & ~access.umask),
                       (mode_t)(0555 & ~access.umask),
                       0};
    for (const mount_node &node : service->tree->nodes)
        if (!node.directory) served.blocks += blocks_of(node.size);

    std::string options = mount_options(service);
    fuse_args args = FUSE_ARGS_INIT(0, nullptr);
    fuse_opt_add_arg(&args, "bigfile");
    fuse_opt_add_arg(&args, "-o");
    fuse_opt_add_arg(&args, options.c_str());
    fuse *f = fuse_new(&args, &ops, sizeof ops, &served);
    if (!f) {
        fuse_opt_free_args(&args);
        fuse_said_told("cannot mount on " + service->dir);
        return 1;
    }
    // The whole path: libfuse unmounts by it at the end, from "/", where
    // it has moved the process.
    char *whole = realpath(service->dir.c_str(), nullptr);
    if (!whole) {
        failure why = failed_call("cannot mount on", service->dir);
        fuse_said_told();
        complain(nullptr, "%s\n", failure_words(why).c_str());
        fuse_destroy(f);
        fuse_opt_free_args(&args);
        return 1;
    }
    mount_hold_stop_signals();
    int mounted = fuse_mount(f, whole);
    free(whole);
    if (mounted != 0) {
        mount_release_stop_signals();
        fuse_destroy(f);
        fuse_opt_free_args(&args);
        fuse_said_told("cannot mount on " + service->dir);
        return 1;
    }
    fuse_said_told();
    // In the background standard input and output become the null
    // device, so that whoever reads them sees their end once the mount
    // stands; standard error stays where it was: a failed read's reason
    // still reaches the user. Kept above 2, which libfuse replaces, even
    // when the command started with 0 or 1 closed.
    int kept = fcntl(2, F_DUPFD_CLOEXEC, 3);
    fuse_daemonize(service->foreground);
    if (kept >= 0) {
        if (!service->foreground) dup2(kept, 2);
        close(kept);
    }
    // Each thread reads a block at a time into the cache.
    int ended = mount_loop(fuse_get_session(f), MOUNT_THREADS, worker_needs{MOUNT_BLOCK, MOUNT_BLOCK});
    fuse_unmount(f);
    fuse_destroy(f);
    mount_release_stop_signals();
    fuse_opt_free_args(&args);
    fuse_said_told();
    if (ended > 0) return 128 + ended;
    if (ended < 0) {
        complain(nullptr, "%s\n", failure_words(failure{"the mount failed on", service->dir, -ended}).c_str());
        return 1;
    }
    return 0;
}
