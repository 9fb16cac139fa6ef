// The command line: usage, the base name and the count as the tool reads it.
#include "set_fixture.h"

namespace {

const std::string usage =
    "    USAGE:\n"
    "        TORVASK <Big file Name> <Number of big files>\n"
    "\n"
    "        TORVASK unpacks compressed big files.\n";
const std::string too_long = "File name is longer than 8 characters\n";
const std::string out_of_range = "Number of big files must be between 1 and 1000\n";

struct ArgCase {
    std::vector<std::string> args;
    std::string out;
};

class Arguments : public SetTest, public ::testing::WithParamInterface<ArgCase> {};

TEST_P(Arguments, RefusedOrAcceptedWithTheExactMessage) {
    run_result r = torvask(GetParam().args);
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.status, 1);
}

// "/?" is a request for help on Windows, answered with the usage and status
// 0 wherever it stands; elsewhere it is a name like any other.
TEST_F(SetTest, SlashQuestionMarkShowsTheUsageOnWindows) {
    for (const std::vector<std::string> &args : {std::vector<std::string>{"/?"}, {"/?", "1"}, {"GAME", "/?"}}) {
        run_result r = torvask(args);
        if (on_windows) {
            EXPECT_EQ(r.out, usage);
            EXPECT_EQ(r.status, 0);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, args.size() == 1 ? usage
                             : args[0] == "/?" ? "Could not open -> /?.000 <- for reading\n"
                                               : out_of_range);
        }
    }
}

// An accepted command line goes on to open NAME.000, which is missing here.
INSTANTIATE_TEST_SUITE_P(
    Table, Arguments,
    ::testing::Values(
        ArgCase{{}, usage}, ArgCase{{"GAME"}, usage}, ArgCase{{"GAME", "1", "x"}, usage},
        ArgCase{{"ABCDEFGH", "1"}, "Could not open -> ABCDEFGH.000 <- for reading\n"},
        ArgCase{{"ABCDEFGHI", "1"}, too_long},
        ArgCase{{"ABCDEFGHI", "0"}, too_long},  // the name is checked first
        ArgCase{{"G", "1000"}, "Could not open -> G.000 <- for reading\n"},
        ArgCase{{"G", "1001"}, out_of_range}, ArgCase{{"G", "0"}, out_of_range},
        ArgCase{{"G", "-3"}, out_of_range}, ArgCase{{"G", "abc"}, out_of_range},
        ArgCase{{"G", ""}, out_of_range},
        ArgCase{{"G", "99999999999999999999999999999999"}, out_of_range},
        ArgCase{{"G", "4294967297"}, out_of_range},  // would wrap to 1 in 32 bits
        ArgCase{{"G", "65537"}, out_of_range},       // would wrap to 1 in 16 bits
        ArgCase{{"G", "12abc"}, "Could not open -> G.000 <- for reading\n"},
        ArgCase{{"G", " \t+7"}, "Could not open -> G.000 <- for reading\n"},
        ArgCase{{"G", "x7"}, out_of_range}, ArgCase{{"G", "\n7"}, out_of_range},
        ArgCase{{"G", "- 7"}, out_of_range}, ArgCase{{"G", "--7"}, out_of_range}));

}  // namespace
