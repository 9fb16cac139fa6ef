#include "bigfile/pack/walk_told.h"

#include "bigfile/report.h"

bool pack_walk_told(progress_display *shown, walk_result walked, const pack_walk_report &report) {
    if (walked != WALK_DONE) {
        for (const failure &problem : report.problems) complain(shown, "%s\n", failure_words(problem).c_str());
        if (walked == WALK_REFUSED)
            complain(shown, "pack stopped: %s in the tree, nothing written\n",
                     count_of(report.problems.size(), "problem", "problems").c_str());
        return false;
    }
    for (const std::string &warning : report.warnings) warn(shown, "%s\n", warning.c_str());
    return true;
}

void pack_warnings_counted(progress_display *shown, const pack_walk_report &report) {
    if (!report.warnings.empty())
        say(shown, "%s (--dos-names refuses them)\n",
            count_of(report.warnings.size(), "name DOS could not hold", "names DOS could not hold").c_str());
}
