/*
 * Turns a walk's report into lines for the user and a yes or no for the caller. pack_walk_told
 * comes before any writing and its result decides whether the command may go on;
 * pack_warnings_counted gives the closing counts from the same report. Neither changes the report.
 */
#include "bigfile/pack/walk_told.h"

#include "bigfile/progress.h"
#include "bigfile/report.h"

bool pack_walk_told(progress_display *shown, walk_result walked, const pack_walk_report &report,
                    const pack_walk_rules &rules) {
    if (walked != WALK_DONE) {
        for (const failure &problem : report.problems) complain(shown, "%s\n", failure_words(problem).c_str());
        // WALK_NO_TREE ends with its problem lines alone; the count and the hint belong to a
        // refused walk.
        if (walked == WALK_REFUSED) {
            // With 5 problems of which 2 are unstorable the hint says "the 2 that cannot be
            // stored"; with 5 of 5 it uses the general wording, and with 0 it stays empty, as the
            // option would not help.
            size_t n = report.problems.size();
            std::string hint = report.unstorable == 0 ? ""
                               : report.unstorable == n
                                   ? " (--skip-unstorable leaves out what cannot be stored)"
                                   : " (--skip-unstorable leaves out the " + std::to_string(report.unstorable) +
                                         " that cannot be stored)";
            complain(shown, "%s stopped: %s in the tree, nothing written%s\n", rules.command.c_str(),
                     count_of(n, "problem", "problems").c_str(), hint.c_str());
        }
        return false;
    }
    // Warnings go out ahead of the quiet test, so that test does not hold them back. A null
    // display counts as not quiet.
    for (const std::string &warning : report.warnings) warn(shown, "%s\n", warning.c_str());
    // Left out as asked, and names made as asked: no error's lines, which
    // are all --quiet leaves.
    if (shown && shown->quiet) return true;
    for (const std::string &line : report.skipped) complain(shown, "left out: %s\n", line.c_str());
    for (const pack_rename &r : report.renamed)
        say(shown, "%s -> %s\n", printable(r.host).c_str(), shown_name(r.stored, rules.raw_names).c_str());
    return true;
}

void pack_warnings_counted(progress_display *shown, const pack_walk_report &report, const std::string &map) {
    if (!report.warnings.empty())
        say(shown, "%s (--dos-names refuses them)\n",
            count_of(report.warnings.size(), "name DOS could not hold", "names DOS could not hold").c_str());
    if (!report.renamed.empty())
        say(shown, "%s%s\n", count_of(report.renamed.size(), "name made short", "names made short").c_str(),
            map.empty() ? "" : (", listed in " + printable(map)).c_str());
    if (!report.skipped.empty())
        say(shown, "%s that could not be stored\n", count_of(report.skipped.size(), "left out", "left out").c_str());
}
