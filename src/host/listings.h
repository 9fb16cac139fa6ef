// The mapping's remembered directory listings, kept up to date by the host
// layer's own calls: what the tool itself creates is added, and any deletion,
// rename or change of directory forgets them all.
#pragma once
#include <string>

void host_note_created(const std::string &host_path);
void host_forget_listings();
