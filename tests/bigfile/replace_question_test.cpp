// extract on a terminal asks about each file that is there already, in the
// set's order, and does what the answers say: the same questions and the
// same tree for every -j. The answers are typed on a real pseudo-terminal.
#include <regex>

#include "bigfile_fixture.h"

namespace {

const std::string question_end = "? [y]es, [n]o, [A]ll, [N]one: ";

// The paths asked about, in order, from what the terminal showed.
std::vector<std::string> questions(const std::string &terminal) {
    static const std::regex asked("replace ([^\r\n?]*)\\? \\[y\\]es, \\[n\\]o, \\[A\\]ll, \\[N\\]one: ");
    std::vector<std::string> paths;
    for (std::sregex_iterator it(terminal.begin(), terminal.end(), asked), end; it != end; ++it)
        paths.push_back((*it)[1]);
    return paths;
}

class ReplaceQuestion : public BigfileTest {
protected:
    void SetUp() override {
        SKIP_ON_WINDOWS("needs a pseudo-terminal");
        BigfileTest::SetUp();
        // F1 to F6, of which F2, F3, F5 and F6 are there before; many
        // entries between them keep the workers busy, so that a later one
        // could run ahead of its question.
        set_description set;
        set.directories = {"D"};
        for (int i = 1; i <= 6; ++i) {
            set.entries.push_back({1, "F" + std::to_string(i), literal_stream("new " + std::to_string(i))});
            for (int j = 0; j < 30; ++j)
                set.entries.push_back({1, "P" + std::to_string(i * 100 + j), literal_stream(noise(2000, (unsigned)j))});
        }
        write_set(work, "Q", set);
    }
    // F1 to F6 afterwards: "new" where an entry wrote it, "old" where it was kept.
    std::string outcome(const std::string &dest) {
        std::string out;
        for (int i = 1; i <= 6; ++i) {
            std::string held = read_file(dest + "/D/F" + std::to_string(i));
            out += held.substr(0, 3) == "new" ? "new " : held == "old" ? "old " : "? ";
        }
        return out;
    }
};

TEST_F(ReplaceQuestion, EachExistingFileIsAskedAboutInSetOrderForEveryJobCount) {
    const std::string f2 = "../dest/D/F2", f3 = "../dest/D/F3", f5 = "../dest/D/F5", f6 = "../dest/D/F6";
    struct Case {
        const char *what;
        std::vector<std::string> answers;
        std::vector<std::string> asked;
        std::string outcome;  // F1 to F6
        bool answered = true;  // false: the files not answered for are kept and counted
    } cases[] = {
        {"yes, no, yes, no", {"y", "n", "yes", "no"}, {f2, f3, f5, f6}, "new new old new new old "},
        {"all from the second", {"n", "A"}, {f2, f3}, "new old new new new new "},
        {"none from the first", {"N"}, {f2}, "new old old new old old "},
        {"an answer that is none of them is asked again", {"x", "", "y", "N"}, {f2, f2, f2, f3},
         "new new old new old old "},
        // Ctrl-D: the input ends, and nothing more is asked.
        {"the input ends after one answer", {"y", "\x04"}, {f2, f3}, "new new old new old old ", false},
    };
    for (auto &c : cases)
        for (const char *jobs : {"1", "4"}) {
            SCOPED_TRACE(std::string(c.what) + ", -j " + jobs);
            std::string dest = fresh("dest");
            make_tree(dest, {{"D/F2", "old"}, {"D/F3", "old"}, {"D/F5", "old"}, {"D/F6", "old"}});
            terminal_answers typed{question_end, c.answers};
            terminal_run r = run_on_terminal(bigfile_binary(), work, {"extract", "Q", "-C", "../dest", "-j", jobs}, &typed);
            EXPECT_EQ(r.status, c.answered ? 0 : 1) << r.err;
            EXPECT_EQ(questions(r.err), c.asked) << r.err;
            EXPECT_EQ(outcome(dest), c.outcome);
            // The 180 others, 2000 bytes each, and the F written, 5 each.
            long written = 0;
            for (size_t at = c.outcome.find("new"); at != std::string::npos; at = c.outcome.find("new", at + 1)) ++written;
            EXPECT_EQ(r.out, std::to_string(180 + written) + " entries extracted (" + std::to_string(360000 + 5 * written) +
                                 " bytes), " + std::to_string(6 - written) + (c.answered ? " skipped\n" : " not replaced\n"));
            if (!c.answered) {
                EXPECT_NE(r.err.find("bigfile: 3 files exist; nothing replaced (--overwrite or --skip-existing)"),
                          std::string::npos)
                    << r.err;
            }
            remove_tree(dest);
        }
}

// Where an option says what to do, nothing is asked; nor with --stdout.
TEST_F(ReplaceQuestion, NothingIsAskedWhenAnOptionSays) {
    struct Case {
        std::vector<std::string> options;
        std::string outcome;
    } cases[] = {
        {{"--overwrite"}, "new new new new new new "},
        {{"--skip-existing"}, "new old old new old old "},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.options[0]);
        std::string dest = fresh("dest");
        make_tree(dest, {{"D/F2", "old"}, {"D/F3", "old"}, {"D/F5", "old"}, {"D/F6", "old"}});
        std::vector<std::string> args = {"extract", "Q", "-C", "../dest"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        terminal_answers none{question_end, {}};
        terminal_run r = run_on_terminal(bigfile_binary(), work, args, &none);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(questions(r.err), std::vector<std::string>{}) << r.err;
        EXPECT_EQ(outcome(dest), c.outcome);
        remove_tree(dest);
    }
    terminal_answers none{question_end, {}};
    terminal_run data = run_on_terminal(bigfile_binary(), work, {"extract", "Q", "d/f1", "--stdout"}, &none);
    EXPECT_EQ(data.status, 0) << data.err;
    EXPECT_EQ(data.out, "new 1");
}

// Two entries that land on one name: the later one asks as a file there
// before does, and the answer holds for every -j.
TEST_F(ReplaceQuestion, ASecondEntryOfOneNameIsAskedAbout) {
    set_description set;
    set.directories = {"DATA", "DOCS"};
    set.entries = {{1, "README", literal_stream("data")}, {2, "README", literal_stream("docs")},
                   {2, "OTHER", literal_stream("other")}};
    write_set(work, "F", set);
    for (const char *answer : {"y", "n"})
        for (const char *jobs : {"1", "3"}) {
            SCOPED_TRACE(std::string(answer) + ", -j " + jobs);
            std::string dest = fresh("dest");
            terminal_answers typed{question_end, {answer}};
            terminal_run r =
                run_on_terminal(bigfile_binary(), work, {"extract", "F", "-C", "../dest", "--flat", "-j", jobs}, &typed);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(questions(r.err), std::vector<std::string>{"../dest/README"}) << r.err;
            EXPECT_EQ(read_file(dest + "/README"), std::string(answer) == "y" ? "docs" : "data");
            EXPECT_EQ(list_tree(dest), (std::vector<std::string>{"OTHER", "README"}));
            remove_tree(dest);
        }
}

}  // namespace
