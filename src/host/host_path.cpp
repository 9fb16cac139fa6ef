// DOS paths onto the host: separators, the drive and the root, and names
// matched without regard to case as the host folds it (same_file.h).
#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/dos_path.h"
#include "host/dos_tree.h"
#include "host/host.h"
#include "host/listings.h"
#include "host/platform.h"
#include "host/same_file.h"

// A tree remembers the names of each directory searched so far
// (dos_tree.h), by their keys (same_file.h); each key holds every spelling
// seen, in byte order, and the first that still exists is the match, so
// that the choice is stable. Scanning a directory for every new file would
// make a set of many files in one directory quadratic; the tool is the only
// writer during the tree's life, and it records what it creates and
// deletes.
//
// Many workers map paths at once (compare and extract), so no test of the
// host is made under listings_lock but a directory's first listing: what is
// remembered is read under a shared hold (a listing's names under
// names_lock too, since each file made adds its name that way) and copied
// out, and the tests run with no lock held. Only a listing read or a level
// found takes the lock alone, once per directory.
using name_index = dos_tree::name_index;

static void index_name(name_index &index, const std::string &name) {
    std::vector<std::string> &spellings = index[host_name_key(name)];
    auto at = std::lower_bound(spellings.begin(), spellings.end(), name);
    if (at == spellings.end() || *at != name) spellings.insert(at, name);
}

// The levels found to exist are remembered too: every entry of a set below
// the same directory maps its levels again, and testing each anew costs a
// call per level and per file. Only the tool's own deletions and renames
// can make a found level go, so they forget them all, and a level tested
// before such a change is not remembered after it (levels_forgotten).

// The spellings of a key in a listing; listings_lock held.
static std::vector<std::string> spellings_in(const name_index &index, const std::string &key) {
    auto it = index.find(key);
    return it == index.end() ? std::vector<std::string>() : it->second;
}

// The spellings of a key that the listing of `dir` holds, the directory
// listed first when it has not been.
static std::vector<std::string> spellings_of(dos_tree *t, const std::string &dir, const std::string &key) {
    {
        std::shared_lock<std::shared_mutex> share(t->listings_lock);
        auto it = t->directory_names.find(dir);
        if (it != t->directory_names.end()) {
            std::lock_guard<std::mutex> names(t->names_lock);
            return spellings_in(it->second, key);
        }
    }
    // Listed alone, so that no name made meanwhile is missed.
    std::unique_lock<std::shared_mutex> hold(t->listings_lock);
    auto it = t->directory_names.find(dir);
    if (it == t->directory_names.end()) {
        name_index &index = t->directory_names[dir];
        host_each_name(
            dir, [](void *ctx, const char *name) { index_name(*static_cast<name_index *>(ctx), name); }, &index);
        return spellings_in(index, key);
    }
    return spellings_in(it->second, key);
}

// The spelling of `level` inside `dir` on the host: the exact name if an entry
// of that name exists, else an entry that differs only in case, else the
// stored spelling.
static std::string match_level(dos_tree *t, const std::string &dir, const std::string &level, bool *found) {
    *found = true;
    if (host_entry_present(dir + "/" + level)) return level;
    // A name recorded earlier may have gone since (deleted by someone else).
    for (std::string &name : spellings_of(t, dir, host_name_key(level)))
        if (host_entry_present(dir + "/" + name)) return std::move(name);
    *found = false;
    return level;
}

// A directory level, matched as match_level does, remembered once found.
static std::string match_directory_level(dos_tree *t, const std::string &dir, const std::string &level,
                                         bool *found) {
    std::string key = dir + '\0' + level;
    unsigned long forgotten;
    {
        std::shared_lock<std::shared_mutex> share(t->listings_lock);
        auto it = t->found_levels.find(key);
        if (it != t->found_levels.end()) {
            *found = true;
            return it->second;
        }
        forgotten = t->levels_forgotten;
    }
    std::string spelling = match_level(t, dir, level, found);
    if (*found) {
        std::unique_lock<std::shared_mutex> hold(t->listings_lock);
        if (t->levels_forgotten == forgotten) t->found_levels.emplace(std::move(key), spelling);
    }
    return spelling;
}

// The last level, matched as match_level does. Its spelling is the stored one
// unless the directory holds a spelling of it in another case, so where the
// directory's listing is known and has none, no test is needed: an exact
// entry made since by someone else would give the same spelling.
// *unlisted tells when the listing is known and has no spelling of it.
static std::string match_last_level(dos_tree *t, const std::string &dir, const std::string &level, bool *unlisted) {
    {
        std::shared_lock<std::shared_mutex> share(t->listings_lock);
        auto listing = t->directory_names.find(dir);
        if (listing != t->directory_names.end()) {
            std::lock_guard<std::mutex> names(t->names_lock);
            if (listing->second.find(host_name_key(level)) == listing->second.end()) {
                *unlisted = true;
                return level;
            }
        }
    }
    bool found = false;
    return match_level(t, dir, level, &found);
}

// The remembered listing of the directory that holds a host path, if any.
static name_index *listing_holding(dos_tree *t, const std::string &host_path, std::string *name) {
    size_t slash = host_path.find_last_of('/');
    if (slash == std::string::npos) return nullptr;
    auto it = t->directory_names.find(host_path.substr(0, slash));
    if (it == t->directory_names.end()) return nullptr;
    *name = host_path.substr(slash + 1);
    return &it->second;
}

void host_note_created(dos_tree *t, const std::string &host_path) {
    if (!t) return;
    std::shared_lock<std::shared_mutex> share(t->listings_lock);
    std::lock_guard<std::mutex> hold(t->names_lock);
    std::string name;
    if (name_index *index = listing_holding(t, host_path, &name)) index_name(*index, name);
}

void host_note_deleted(dos_tree *t, const std::string &host_path) {
    if (!t) return;
    std::unique_lock<std::shared_mutex> hold(t->listings_lock);
    t->found_levels.clear();
    ++t->levels_forgotten;
    std::string name;
    name_index *index = listing_holding(t, host_path, &name);
    if (!index) return;
    auto it = index->find(host_name_key(name));
    if (it == index->end()) return;
    std::vector<std::string> &spellings = it->second;
    spellings.erase(std::remove(spellings.begin(), spellings.end(), name), spellings.end());
    if (spellings.empty()) index->erase(it);
}

void host_forget_listings(dos_tree *t) {
    if (!t) return;
    std::unique_lock<std::shared_mutex> hold(t->listings_lock);
    t->directory_names.clear();
    t->found_levels.clear();
    ++t->levels_forgotten;
    host_forget_walked_directories(t);
}

std::string host_map_dos_path(dos_tree *t, const char *dos_path) {
    bool unlisted = false;
    return host_map_dos_path_listed(t, dos_path, &unlisted);
}

// The next level of a DOS path at *p, moving *p past it; false when none
// is left. *last says whether only separators follow it.
static bool next_level(const char **p, std::string *level, bool *last) {
    while (dos_is_separator(**p)) ++*p;
    if (!**p) return false;
    const char *start = *p;
    while (**p && !dos_is_separator(**p)) ++*p;
    level->assign(start, (size_t)(*p - start));
    const char *next = *p;
    while (dos_is_separator(*next)) ++next;
    *last = !*next;
    return true;
}

std::string host_map_dos_path_listed(dos_tree *t, const char *stored_path, bool *unlisted) {
    *unlisted = false;
    const std::string bytes = host_dos_bytes(t->tool.names, stored_path);
    const char *dos_path = bytes.c_str();
    const char *p = dos_path;
    if (!*p) return std::string();
    // A drive, and a leading separator, both mean the root of the set's
    // drive: the current directory.
    p = dos_skip_drive(p);
    std::string out = ".";
    bool searching = true;  // once a level is missing, nothing below it exists
    std::string level;
    bool last;
    while (next_level(&p, &level, &last)) {
        if (searching && last) {
            level = match_last_level(t, out, level, unlisted);
        } else if (searching) {
            bool found = false;
            level = match_directory_level(t, out, level, &found);
            searching = found;
        }
        out += "/";
        out += level;
    }
    // A path that ends in a separator names a directory.
    if (dos_is_separator(dos_path[strlen(dos_path) - 1])) out += "/";
    return out;
}
