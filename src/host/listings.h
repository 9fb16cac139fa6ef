// A tree's remembered directory listings (dos_tree.h), kept up to date by
// the host layer's own calls: what the tool itself creates is added, what
// it deletes is taken out, one name at a time, and a change of directory
// forgets them all. A null tree remembers nothing, so has nothing to learn.
#pragma once
#include <string>

struct dos_tree;

void host_note_created(dos_tree *tree, const std::string &host_path);
// host_map_dos_path, and *unlisted true when the remembered listing of the
// last level's directory holds no spelling of it.
std::string host_map_dos_path_listed(dos_tree *tree, const char *dos_path, bool *unlisted);
void host_note_deleted(dos_tree *tree, const std::string &host_path);
void host_forget_listings(dos_tree *tree);
// The directories held open for writing destinations, named relative to the
// current directory: forgotten with the listings.
void host_forget_walked_directories(dos_tree *tree);
