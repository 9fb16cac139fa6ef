/*
 * Builds the names of pack's hidden files and recognises them again by their shape alone, working
 * on strings and listings without opening a file. The parsers go in steps: pid_digits finds the
 * number after the prefix, a tail check decides the kind of file, and pid_of gives the value. What
 * a builder makes, its parser must accept, so a change of format has to be made on both sides.
 * Matching against a set's big files goes by the host's folded key, while the hidden names are
 * compared byte for byte.
 */
#include "bigfile/pack/names.h"

#include <cstdio>
#include <cstring>

#include "set/paths.h"
#include "host/same_file.h"

static const char *const prefix = BIGFILE_PREFIX;
static const size_t prefix_size = sizeof BIGFILE_PREFIX - 1;

std::string temporary_name(long pid, int index) {
    char name[64];
    // Padded to three digits, as temporary_tail demands: PID 42 and index 3 give
    // ".bigfile-42-003.tmp".
    snprintf(name, sizeof name, "%s%ld-%03d.tmp", prefix, pid, index);
    return name;
}

std::string aside_name(long pid, int index) {
    char name[64];
    snprintf(name, sizeof name, "%s%ld-old-%03d.tmp", prefix, pid, index);
    return name;
}

static bool digits(const std::string &s, size_t at, size_t count) {
    if (at + count > s.size()) return false;
    for (size_t i = at; i < at + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The digits of the PID and where they end; 0 when there are none.
static size_t pid_digits(const std::string &name) {
    if (name.compare(0, prefix_size, prefix) != 0) return 0;
    // At most 19 digits are taken; with a longer run the next character is a digit where the
    // callers expect "-" or ".", so the name matches nothing.
    size_t end = prefix_size;
    while (end < name.size() && end - prefix_size < 19 && name[end] >= '0' && name[end] <= '9') ++end;
    return end - prefix_size;
}

// The number of the digits after the prefix, or -1 when it is too long for
// a process's.
static long pid_of(const std::string &name, size_t n) {
    long pid = 0;
    for (size_t i = prefix_size; i < prefix_size + n; ++i) {
        // Checked before the multiplication, so the result is at most 999999999 and cannot
        // overflow a 32-bit long; a tenth digit after 123456789 gives -1.
        if (pid > 99999999) return -1;  // no process has a number that long
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

// `tail` after ".bigfile-PID-": "NNN.tmp" or "old-NNN.tmp".
static bool temporary_tail(const std::string &name, size_t at, bool old) {
    // `at` must not lie past the end of the name, or compare would throw; the callers check the
    // length first.
    if (old) {
        if (name.compare(at, 4, "old-") != 0) return false;
        at += 4;
    }
    return name.size() == at + 7 && digits(name, at, 3) && name.compare(at + 3, 4, ".tmp") == 0;
}

// The PID of a name ".bigfile-PID-" and the tail, -1 for another name.
static long tail_pid(const std::string &name, bool old) {
    size_t n = pid_digits(name);
    // For ".bigfile-42-old-003.tmp" n is 2 and the tail starts after the second "-": it passes
    // with `old` set and gives -1 without.
    if (n == 0 || name.size() <= prefix_size + n || name[prefix_size + n] != '-' ||
        !temporary_tail(name, prefix_size + n + 1, old))
        return -1;
    return pid_of(name, n);
}

long temporary_pid(const std::string &name) { return tail_pid(name, false); }

long aside_pid(const std::string &name) { return tail_pid(name, true); }

// Folded as ASCII alone, the same on every host: a key folded as a code
// page's letters might be no name the host can make.
std::string set_lock_name(const std::string &base) { return prefix + host_name_key(base, HOST_FOLD_ASCII) + ".lock"; }

std::string run_lock_name(long pid) { return prefix + std::to_string(pid) + ".run.lock"; }

std::string scratch_prefix(long pid) { return prefix + std::to_string(pid) + "-scratch-"; }

static bool scratch_name(const std::string &name, size_t n) {
    static const char tail[] = "-scratch-";
    const size_t tail_size = sizeof tail - 1;
    // Exactly six more characters must follow the tail, whatever they are.
    return name.size() == prefix_size + n + tail_size + 6 && name.compare(prefix_size + n, tail_size, tail) == 0;
}

static bool run_lock(const std::string &name, size_t n) {
    return name.size() == prefix_size + n + 9 && name.compare(prefix_size + n, 9, ".run.lock") == 0;
}

long owner_pid(const std::string &name) {
    // A big file kept aside fits none of the three shapes and gives -1, which keeps it out of the
    // removal of stale files.
    if (temporary_pid(name) >= 0) return temporary_pid(name);
    size_t n = pid_digits(name);
    return n > 0 && (scratch_name(name, n) || run_lock(name, n)) ? pid_of(name, n) : -1;
}

// ".bigfile-KEY.lock", KEY without a "." (set_lock_name).
static bool set_lock(const std::string &name) {
    // The first "." after the prefix must be the one of ".lock", so a run's ".run.lock" is not
    // taken for a set's lock, and KEY cannot be empty.
    return name.size() > prefix_size + 5 && name.compare(0, prefix_size, prefix) == 0 &&
           name.compare(name.size() - 5, 5, ".lock") == 0 &&
           name.find('.', prefix_size) == name.size() - 5;
}

// As the host mapping matches names.
static bool same_file_name(const std::string &a, const std::string &b) { return host_name_key(a) == host_name_key(b); }

bool pack_owns_name(const std::string &base, const std::string &name) {
    if (name.size() == base.size() + 4 && same_file_name(name.substr(0, base.size()), base) &&
        name[base.size()] == '.' && digits(name, base.size() + 1, 3))
        return true;
    if (set_lock(name) || owner_pid(name) >= 0) return true;
    size_t n = pid_digits(name);
    // Catches what owner_pid turned down: files kept aside, and temporaries whose number is too
    // long for a PID.
    return n > 0 && name.size() > prefix_size + n && name[prefix_size + n] == '-' &&
           (temporary_tail(name, prefix_size + n + 1, false) || temporary_tail(name, prefix_size + n + 1, true));
}

const std::string *name_match(const std::vector<std::string> &names, const std::string &name) {
    const std::string *found = nullptr;
    for (const std::string &n : names) {
        // An exact spelling wins even when a folded match came earlier in the list.
        if (n == name) return &n;
        if (!found && same_file_name(n, name)) found = &n;
    }
    return found;
}

std::string set_spelling(const std::vector<std::string> &names, const std::string &base) {
    const std::string *first = name_match(names, big_file_name(base, 0));
    return first ? first->substr(0, base.size()) : base;
}

bool check_base_name(const std::string &base, std::string *error) {
    if (base.empty() || base.size() > 8) {
        *error = "the base name of NAME must have 1 to 8 characters";
        return false;
    }
    // Unsigned, so that bytes from 0x80 up are not negative and taken for control bytes.
    for (unsigned char c : base) {
        if (c < 0x20 || c == 0x7F) {
            *error = "the base name of NAME must not hold a control byte";
            return false;
        }
        if (c == '.') {
            *error = "the base name of NAME must not hold a \".\" (the set adds \".000\", ...)";
            return false;
        }
        // strchr would also find the terminating zero, but a zero byte was refused above as a
        // control byte.
        if (strchr("\\/:*?\"<>|", c)) {
            *error = std::string("the base name of NAME must not hold a \"") + (char)c +
                     "\" (DOS does not allow it in a file name)";
            return false;
        }
    }
    return true;
}
