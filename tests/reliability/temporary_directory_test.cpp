// TMP and TMPDIR count only when they name a directory the user may write
// in and search; otherwise the next of TMP, TMPDIR, /tmp is taken. A set
// without entries shows where the run would have put its temporary file:
// the file is never made, and its deletion at the end reports the name.
#include <regex>

#include "guarded.h"

namespace {

enum tmp_kind { UNSET, WRITABLE, MISSING, REGULAR_FILE, LINK_TO_DIRECTORY, NOT_WRITABLE, NOT_SEARCHABLE };

struct TmpCase {
    const char *what;
    tmp_kind tmp, tmpdir;
    std::string chosen;  // "tmp", "tmp2", "tmp-spare" or "/tmp": where the temporary file goes
};

void PrintTo(const TmpCase &c, std::ostream *os) { *os << c.what; }

class TemporaryDirectory : public GuardedTest, public ::testing::WithParamInterface<TmpCase> {
protected:
    // The value of the variable for a kind, made in the scratch directory.
    std::string prepare(tmp_kind kind, const std::string &dir, const std::string &spare) {
        switch (kind) {
        case UNSET: return "\x01";
        case WRITABLE: return dir;
        case MISSING: return d.root + "/missing";
        case REGULAR_FILE: write_file(spare, "a file"); return spare;
        case LINK_TO_DIRECTORY: make_symlink(dir, spare); return spare;
        case NOT_WRITABLE: change_mode(dir, 0555); return dir;
        case NOT_SEARCHABLE: change_mode(dir, 0600); return dir;
        }
        return dir;
    }
};

bool needs_modes(const TmpCase &c) {
    for (tmp_kind k : {c.tmp, c.tmpdir})
        if (k == NOT_WRITABLE || k == NOT_SEARCHABLE) return true;
    return false;
}

TEST_P(TemporaryDirectory, IsADirectoryTheUserMayWriteIn) {
    const TmpCase &c = GetParam();
    if (needs_modes(c)) SKIP_ON_WINDOWS("needs directory modes");
    if (c.tmp == LINK_TO_DIRECTORY) SKIP_ON_WINDOWS("needs symbolic links");
    // Root passes over modes: the run goes as nobody, who owns what it must
    // write.
    const bool as_nobody = needs_modes(c) && running_as_root();
    another_user nobody;
    if (as_nobody) {
        change_mode(d.root, 0755);
        std::string why_not = nobody.prepare(tool_name::torvask, {d.root});
        if (!why_not.empty()) GTEST_SKIP() << "as root: " << why_not;
        launch_options as = nobody.options();
        for (auto *dir : {&d.work, &d.tmp, &d.tmp2}) ASSERT_EQ(change_owner(*dir, as.uid, as.gid), 0);
    }
    write_big_files(d.work, "E", {std::string("\0\0", 2)});  // no directories, no entries
    std::map<std::string, std::string> env{{"TMP", prepare(c.tmp, d.tmp, d.root + "/tmp-spare")},
                                           {"TMPDIR", prepare(c.tmpdir, d.tmp2, d.root + "/tmpdir-spare")}};

    run_result r = as_nobody ? run_guarded_as(d, nobody, {"E", "1"}, env) : run_guarded(d, {"E", "1"}, env);
    EXPECT_EQ(r.status, 0);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, std::regex("Could not delete temporary working file: (.*)\nAll done!\n\n")))
        << r.out;
    // On Windows TEMP comes second (the guarded run gives it TMPDIR's
    // value), and the system's directory is named by TMP and TEMP too, so
    // with both of no use the run falls back on the current directory.
    std::string where = c.chosen != "/tmp" ? d.root + "/" + c.chosen : on_windows ? "." : "/tmp";
    EXPECT_EQ(m[1].str().rfind(where + tool_separator + "_-_", 0), 0u) << m[1].str();
    EXPECT_EQ(big_files_in(d.work, "E"), (std::map<std::string, std::string>{})) << "a run that succeeds deletes its set";
    EXPECT_EQ(list_tree(d.work), std::vector<std::string>{});
    EXPECT_EQ(outside_damage(d, {"tmp-spare", "tmpdir-spare"}), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, TemporaryDirectory,
    ::testing::Values(TmpCase{"TMP a writable directory", WRITABLE, WRITABLE, "tmp"},
                      TmpCase{"TMP a link to a directory", LINK_TO_DIRECTORY, WRITABLE, "tmp-spare"},
                      TmpCase{"TMP missing", MISSING, WRITABLE, "tmp2"},
                      TmpCase{"TMP unset", UNSET, WRITABLE, "tmp2"},
                      TmpCase{"TMP a regular file", REGULAR_FILE, WRITABLE, "tmp2"},
                      TmpCase{"TMP without write permission", NOT_WRITABLE, WRITABLE, "tmp2"},
                      TmpCase{"TMP without search permission", NOT_SEARCHABLE, WRITABLE, "tmp2"},
                      TmpCase{"TMPDIR a regular file too", REGULAR_FILE, REGULAR_FILE, "/tmp"},
                      TmpCase{"TMPDIR without write permission too", NOT_WRITABLE, NOT_WRITABLE, "/tmp"},
                      TmpCase{"both missing", MISSING, MISSING, "/tmp"}),
    [](const auto &info) {
        std::string n = info.param.what;
        for (auto &ch : n) if (!isalnum((unsigned char)ch)) ch = '_';
        return n;
    });

}  // namespace
