/*
 * Turns --dict and --level into compression settings, falling back to a 4K dictionary and the
 * default level where an option is absent.
 */
#include "bigfile/coding_options.h"

bool parse_dictionary_and_level(const parsed_options &opts, unsigned *dict, dcl_level *level, std::string *error) {
    *dict = DCL_DICT_4K;
    if (opts.has("dict")) {
        const std::string &d = opts.given.at("dict");
        // Compared as text, so "04096" is refused and stoul below meets only digits.
        if (d != "1024" && d != "2048" && d != "4096") {
            *error = "--dict takes 1024, 2048 or 4096";
            return false;
        }
        *dict = (unsigned)std::stoul(d);
    }
    *level = DCL_LEVEL_DEFAULT;
    if (opts.has("level")) {
        const std::string &l = opts.given.at("level");
        if (l == "fast") *level = DCL_LEVEL_FAST;
        else if (l == "best") *level = DCL_LEVEL_BEST;
        else if (l != "default") {
            *error = "--level takes fast, default or best";
            // *dict is already set here, so callers should use neither result on false.
            return false;
        }
    }
    return true;
}
