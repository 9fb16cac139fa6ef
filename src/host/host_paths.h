// Host paths the user names (a set's NAME, extract's -C DIR, pack's NAME
// and DIR), taken apart and put together in one place, as this host reads
// them: "/" between levels on POSIX; "/" or "\\" on Windows, where a path
// may also begin with a drive ("C:\\sets", or "C:sets" in that drive's
// current directory) or a share ("\\\\server\\share\\sets"), which is
// never a level.
#pragma once
#include <cstddef>
#include <string>

// The length of the drive or share a path begins with ("C:",
// "\\\\server\\share"; "\\\\server" alone, which holds only shares), 0
// for none (always on POSIX).
size_t host_root_length(const std::string &path);

struct host_path_parts {
    // Up to the last level, its separator kept: "a/b/" for "a/b/c", "/"
    // for "/a", "C:\\" for "C:\\a", "C:" for "C:a"; "" for "a".
    std::string directory;
    // The last level: "c"; "" when the path ends in a separator or is a
    // drive or a share alone.
    std::string last;
};
host_path_parts host_split_path(const std::string &path);

// The directory that holds the last level, without the separators between:
// "a/b" for "a/b/c" and "a/b/c/", "/" for "/a", "C:\\" for "C:\\a", "C:"
// for "C:a", "" for "a"; "" too for a root, a drive or a share alone, which
// nothing holds.
std::string host_parent_path(const std::string &path);

// The path without the separators it ends in, but a root keeps its own:
// "tree" for "tree//", "/" for "/", "C:\\" for "C:\\".
std::string host_trim_separators(const std::string &path);

// `name` in the directory `dir`, as the user wrote dir: joined by the last
// separator dir holds, "/" where it holds none (every host takes it), and
// nothing where dir is "", ends in a separator or is a drive alone (its
// current directory; a share has none).
std::string host_join_path(const std::string &dir, const std::string &name);
