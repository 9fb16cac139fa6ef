/*
 * Turns the renamed names into tab-separated lines and puts them into the map file. name_map_text
 * builds the whole text in memory; write_name_map then takes the place of a regular file at the
 * path, and each of its failures goes out through *error.
 */
#include "bigfile/pack/name_map.h"

#include <cerrno>

#include "text/cp437.h"
#include "host/error_text.h"
#include "host/host.h"
#include "host/host_identity.h"
#include "host/host_tree.h"

static std::string escaped(const std::string &host) {
    std::string out;
    for (char c : host) {
        // Doubled so that a script can tell the two apart: a backslash and a "t" in a name give
        // two backslashes and "t", a tab gives one.
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string name_map_text(const std::vector<pack_rename> &renamed, bool raw_names) {
    std::string text;
    for (const pack_rename &r : renamed)
        text += (raw_names ? r.stored : cp437_to_utf8(r.stored)) + "\t" + escaped(r.host) + "\n";
    return text;
}

bool write_name_map(const std::string &path, const std::string &text, failure *error) {
    host_info there = host_stat(path.c_str());
    if (there.kind != HOST_KIND_MISSING && there.kind != HOST_KIND_FILE) {
        *error = there.kind == HOST_KIND_UNKNOWN ? failed_call("cannot write the map", path)
                                                 : failure{"cannot write the map", path, HOST_ERROR_NOT_REGULAR};
        return false;
    }
    if (there.kind == HOST_KIND_FILE && host_delete(nullptr, path.c_str()) != 0) {
        *error = failed_call("cannot write the map", path);
        return false;
    }
    host_file *f = host_create_by_path(path.c_str());
    if (!f) {
        *error = failed_call("cannot write the map", path);
        return false;
    }
    bool written = host_write(text.data(), text.size(), f) == text.size();
    // Flush and close run even after a short write, and a failure of one of the three fails the
    // map.
    written = host_flush(f) == 0 && written;
    if (host_close(f) != 0 || !written) {
        *error = failed_call("cannot write the map", path);
        return false;
    }
    return true;
}
