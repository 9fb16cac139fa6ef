// Short names for the names of one directory that DOS could not hold, made
// the way Windows makes a long name's short name: "Long file.txt" becomes
// LONGFI~1.TXT, its clash LONGFI~2.TXT, and so on.
#pragma once
#include <string>
#include <vector>

struct short_name_request {
    std::string stored;  // the name in the set's bytes (code page 437, or raw)
    bool keep;           // DOS holds it as it is
};

// The name each request is stored by, in the order given (the walk's,
// byte order of the host names, so that the same tree gets the same names
// whatever order its directory is read in). A name kept stays as it is
// unless an earlier one already holds it in some case, as DOS folds case;
// every other name gets a short name: the name upper-cased (the code
// page's letters too, unless `raw`: bytes stored as the host's), without spaces,
// control bytes and every "." but the last, each of + , ; = [ ] * ? " < > |
// : \ / as "_", its first 6 bytes (fewer once the number needs more room),
// "~" and the lowest number from 1 that no other name of the directory
// holds, and the first 3 bytes of its extension; in a raw name that is
// UTF-8, the whole characters within those bytes. "" for a name that has
// nothing left for a base, or when the numbers run out (~999999).
std::vector<std::string> dos_short_names(const std::vector<short_name_request> &names, bool raw);
