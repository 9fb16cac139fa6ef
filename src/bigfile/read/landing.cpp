/*
 * Splits a DOS path into levels and rejoins those the rule keeps, giving directories no path when
 * flat.
 */
#include "bigfile/read/landing.h"

#include <vector>

#include "text/dos_path.h"

std::string landing_path(const landing_rule &rule, const std::string &dos_path) {
    if (rule.strip == 0 && !rule.flat) return dos_path;
    std::vector<std::string> levels = dos_path_levels(dos_path.c_str());
    // Flat overrides strip; with strip 2, A\B\C gives C, while A\B leaves the loop nothing and
    // gives "".
    size_t first = rule.flat ? (levels.empty() ? 0 : levels.size() - 1) : rule.strip;
    std::string out;
    for (size_t i = first; i < levels.size(); ++i) out += (out.empty() ? "" : "\\") + levels[i];
    return out;
}

std::string landing_directory(const landing_rule &rule, const std::string &dos_path) {
    return rule.flat ? std::string() : landing_path(rule, dos_path);
}
