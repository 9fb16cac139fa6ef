/*
 * Turns the -o values into a mount_access. Each value is cut at its commas, and each option is
 * matched by its name and by whether it has an "=". The first one refused ends the reading, its
 * reason in *error. Fields are set as options are read, so a later uid, gid or umask replaces an
 * earlier one, and a failed reading may leave some set.
 */
#include "bigfile/mount/mount_access.h"

#include "bigfile/options.h"

// An owner's number: any but the one that stands for none ((uid_t)-1).
static bool owner_number(const std::string &text, long long *value) {
    unsigned long long n;
    // The range keeps a given number apart from the -1 that means none was given.
    if (!parse_number(text, 0, 4294967294ull, &n)) return false;
    *value = (long long)n;
    return true;
}

static bool octal_mask(const std::string &text, unsigned *value) {
    if (text.empty() || text.size() > 4) return false;
    unsigned v = 0;
    for (char c : text) {
        if (c < '0' || c > '7') return false;
        v = v * 8 + (unsigned)(c - '0');
    }
    // Four digits allow a leading zero, as in 0022 (18), but also 1777, which is refused here.
    if (v > 0777) return false;
    *value = v;
    return true;
}

static bool read_one(const std::string &option, mount_access *access, std::string *error) {
    const std::string said = "-o " + option + ": ";
    size_t eq = option.find('=');
    // "uid=" counts as valued with an empty value; "allow_other=" is therefore refused as unknown.
    std::string key = option.substr(0, eq), value = eq == std::string::npos ? "" : option.substr(eq + 1);
    bool valued = eq != std::string::npos;
    if (!valued && key == "allow_other") {
        access->allow_other = true;
    } else if (!valued && key == "allow_root") {
        access->allow_root = true;
    } else if (!valued && key == "ro") {
        // What the mount is anyway.
    } else if (!valued && key == "rw") {
        *error = said + "the mount is read-only";
        return false;
    } else if (valued && (key == "uid" || key == "gid")) {
        if (!owner_number(value, key == "uid" ? &access->uid : &access->gid)) {
            *error = said + "give a " + (key == "uid" ? "user's" : "group's") + " number";
            return false;
        }
    } else if (valued && key == "umask") {
        if (!octal_mask(value, &access->umask)) {
            *error = said + "give the mode bits to take away, in octal (0 to 777)";
            return false;
        }
    } else {
        *error = said + "not an option of mount (it takes allow_other, allow_root, uid=N, gid=N, umask=M and ro)";
        return false;
    }
    return true;
}

bool mount_read_access(const std::vector<std::string> &values, mount_access *access, std::string *error) {
    for (const std::string &value : values) {
        size_t from = 0;
        for (;;) {
            size_t comma = value.find(',', from);
            std::string option = value.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            // An empty one, as in "a,,b" or a trailing comma, asks nothing.
            if (!option.empty() && !read_one(option, access, error)) return false;
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    // Checked after every value is read, since the two may come in separate -o options, in either
    // order.
    if (access->allow_other && access->allow_root) {
        *error = "-o allow_other and allow_root: give one of them (allow_other lets root in too)";
        return false;
    }
    return true;
}
