// Names that reach no file of their own on Windows: a device's ("NUL",
// "COM1.TXT") and a stream's (a ':' past the drive, "FILE:DATA" is a
// stream of FILE). One rule for extract and torvask, which refuse them
// before anything is decoded, and for pack, which warns of them wherever it
// runs, since a set is read on every host.
#pragma once
#include <string_view>

struct dos_tree;

// Whether a level's name is one Windows keeps for a device: CON, PRN, AUX,
// NUL, COM1 to COM9, LPT1 to LPT9 (also with the superscripts ¹ ² ³ in
// UTF-8, as Windows takes them), CONIN$ and CONOUT$, in any case, alone or
// before any extension ("NUL.TXT", "nul.tar.gz"). Spaces before the dot or
// the end and dots at the end count too ("NUL ", "NUL .TXT", "NUL."):
// Windows drops them and reaches the device.
bool host_device_name(std::string_view level);

enum host_name_fault {
    HOST_NAME_WRITABLE,
    HOST_NAME_DEVICE,  // a level is a device name
    HOST_NAME_STREAM,  // a level holds ':'
};
// What keeps this host from making a file or directory of that DOS path's
// own (its bytes read as the tree reads them, a leading drive skipped):
// on Windows a level that is a device name or holds ':'; on other hosts
// nothing, since both are ordinary bytes of a name there.
host_name_fault host_reserved_dos_name(const dos_tree *tree, const char *dos_path);
// "a device name on Windows", "a ':' in a name on Windows"; "" for
// HOST_NAME_WRITABLE.
const char *host_name_fault_words(host_name_fault fault);
// The host layer's error code for a fault (error_text.h); 0 for none.
int host_name_fault_error(host_name_fault fault);
