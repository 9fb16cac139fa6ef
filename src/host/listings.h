// The mapping's remembered directory listings, kept up to date by the host
// layer's own calls: what the tool itself creates is added, what it deletes
// is taken out, one name at a time, and a change of directory forgets them
// all.
#pragma once
#include <string>

void host_note_created(const std::string &host_path);
// host_map_dos_path, and *unlisted true when the remembered listing of the
// last level's directory holds no spelling of it.
std::string host_map_dos_path_listed(const char *dos_path, bool *unlisted);
void host_note_deleted(const std::string &host_path);
void host_forget_listings();
// The directories held open for writing destinations, named relative to the
// current directory: forgotten with the listings.
void host_forget_walked_directories();
