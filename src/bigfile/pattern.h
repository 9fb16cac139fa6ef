// The one pattern language of bigfile: pack's -x (--exclude), and the
// PATTERNs and -x of list, test, extract and compare. A pattern is matched
// against a path as the command reads the names (pack: the path below DIR;
// the others: the stored path as shown, in UTF-8 from code page 437 or as
// stored with --raw-names), a character at a time: a well-formed UTF-8
// character, or else a byte alone.
//
//   *        any run of characters, separators too
//   ?        any one character
//   [...]    one of the characters and ranges ("a-z") in it; "[!...]" one
//            that is none of them; a "]" first is itself, and a "[" that
//            nothing closes is itself
//   \ and /  the same separator (there is no escape: "[*]" is a "*")
//
// Letters match in either case, folded by the host layer's one key for
// names (same_file.h), so that "ä" matches "Ä". A pattern that matches a
// directory of the path matches everything under it: "DOCS" matches
// "DOCS\\README.TXT", and "DOCS/" only what lies under DOCS.
#pragma once
#include <string>

bool pattern_matches(const std::string &pattern, const std::string &path);
