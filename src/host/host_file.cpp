// Streams and names on the host, each call counted by the failure switch.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/fault.h"
#include "host/host.h"
#include "host/listings.h"

struct host_file {
    FILE *stream;
    bool failed;         // a switched failure, which stdio's own flags do not show
    bool cut_at_close;   // the file ends where the writing ended
};

static host_file *wrap(FILE *stream, bool cut_at_close = false) {
    if (!stream) return nullptr;
    return new host_file{stream, false, cut_at_close};
}

host_file *host_open_dos(const char *dos_path, const char *mode, std::string *opened) {
    std::string path = host_map_dos_path(dos_path);
    if (host_call("open", path.c_str())) {
        errno = EIO;
        return nullptr;
    }
    host_file *f = wrap(fopen(path.c_str(), mode));
    if (f && mode[0] == 'w') host_note_created(path);
    if (f && opened) *opened = path;
    return f;
}

// The temporary working file as the first open created it.
static bool temp_known = false;
static dev_t temp_dev;
static ino_t temp_ino;

host_file *host_open_temporary(const char *host_name, const char *mode) {
    if (host_call("open", host_name)) {
        errno = EIO;
        return nullptr;
    }
    bool writing = mode[0] == 'w';
    int fd;
    if (!temp_known && writing) {
        // Created exclusively, never through a symlink, readable by us alone.
        fd = open(host_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } else {
        fd = open(host_name, (writing ? O_WRONLY : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (temp_known && (st.st_dev != temp_dev || st.st_ino != temp_ino))) {
        // Someone replaced the file we made: never write through their entry.
        close(fd);
        errno = EEXIST;
        return nullptr;
    }
    if (!temp_known) {
        temp_known = true;
        temp_dev = st.st_dev;
        temp_ino = st.st_ino;
    }
    // The file is rewritten from its start and cut where the writing ends
    // when it is closed, rather than emptied now: emptying a file and
    // writing it again makes some file systems force it to disk at every
    // close, which for a set of many small entries costs more than all the
    // decoding.
    FILE *stream = fdopen(fd, writing ? "wb" : "rb");
    if (!stream) {
        close(fd);
        return nullptr;
    }
    return wrap(stream, writing);
}

int host_setvbuf(host_file *f, char *buffer, size_t size) {
    if (host_call("setvbuf", "")) return -1;
    return setvbuf(f->stream, buffer, _IOFBF, size) == 0 ? 0 : -1;
}

size_t host_read(void *buffer, size_t size, host_file *f) {
    if (host_call("read", "")) {
        f->failed = true;
        return 0;
    }
    return fread(buffer, 1, size, f->stream);
}

size_t host_write(const void *buffer, size_t size, host_file *f) {
    if (host_call("write", "")) {
        f->failed = true;
        return 0;
    }
    return fwrite(buffer, 1, size, f->stream);
}

int host_flush(host_file *f) {
    if (host_call("flush", "")) return -1;
    return fflush(f->stream) == 0 ? 0 : -1;
}

int host_close(host_file *f) {
    bool fail = host_call("close", "");
    int r = 0;
    if (f->cut_at_close) {
        long end = fflush(f->stream) == 0 ? ftell(f->stream) : -1;
        if (end < 0 || ftruncate(fileno(f->stream), end) != 0) r = -1;
    }
    if (fclose(f->stream) != 0) r = -1;
    delete f;
    return (fail || r != 0) ? -1 : 0;
}

bool host_eof(const host_file *f) { return !f->failed && feof(f->stream) && !ferror(f->stream); }

host_presence host_exists(const char *host_path) {
    if (host_call("exists", host_path)) return HOST_UNKNOWN;
    struct stat st;
    if (lstat(host_path, &st) == 0) return HOST_PRESENT;
    return errno == ENOENT ? HOST_MISSING : HOST_UNKNOWN;
}

host_presence host_exists_dos(const char *dos_path) {
    return host_exists(host_map_dos_path(dos_path).c_str());
}

bool host_is_existing_path(const char *host_path) {
    if (host_call("exists", host_path)) return false;
    struct stat st;
    return stat(host_path, &st) == 0;
}

int host_make_directory_dos(const char *dos_path) {
    std::string path = host_map_dos_path(dos_path);
    if (host_call("mkdir", path.c_str())) return -1;
    if (mkdir(path.c_str(), 0777) != 0) return -1;
    host_note_created(path);
    return 0;
}

int host_delete(const char *host_path) {
    if (host_call("delete", host_path)) return -1;
    if (unlink(host_path) != 0) return -1;
    host_note_deleted(host_path);
    return 0;
}
