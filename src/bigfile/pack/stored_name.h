// A host name as the set stores it, and whether DOS could hold it.
#pragma once
#include <string>

// The host name `host` (one level) in the set's bytes: code page 437 from
// UTF-8, or the host bytes as they are when `raw`. False with *why (the
// refusal's words, naming the character) when it has no form there.
bool stored_name(const std::string &host, bool raw, std::string *stored, std::string *why);

// Why DOS could not hold the stored name (one level): "a device name on
// Windows" (reserved_names.h), "not 8.3", "holds a space", ...; "" when it
// could. Names the set cannot carry at all are
// refused elsewhere.
std::string dos_name_fault(const std::string &stored);

// The host name in code page 437 with "_" for each character that has no
// form there and for each byte that is not UTF-8: what a short name is made
// from when stored_name has none.
std::string stored_name_lossy(const std::string &host);
