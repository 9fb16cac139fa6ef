// Each failing file service gives its own message: the call is found in the
// trace of a good run and made to fail through the host layer's switch.
#include "set_fixture.h"
#include "trace.h"

namespace {

struct ServiceCase {
    const char *what;
    // The failing call: the anchor is the n-th call of a service whose name
    // ends so; the failing call is the anchor itself (nth_after 0) or the
    // nth_after-th call of `service` after it.
    const char *anchor_service;
    const char *anchor_tail;
    // Counts matching anchor calls from 1, so 2 with the tail "_-_2" picks the reopening of the
    // temporary file for the decoder, not its first opening for staging.
    int anchor_nth;
    // Left empty, and never looked at, when nth_after is 0.
    const char *service;
    int nth_after;
    int status;
    std::string out;  // "@" stands for the temporary name
};

// GoogleTest finds this by argument-dependent lookup and shows the row's label where it would
// otherwise dump the struct's bytes.
void PrintTo(const ServiceCase &c, std::ostream *os) { *os << c.what; }

class ServiceFailure : public SetTest, public ::testing::WithParamInterface<ServiceCase> {
protected:
    void write_sample() {
        set_description set;
        set.entries = {{0, "A", literal_stream("contents of A")}};
        write_set(work, "G", set);
    }
};

// The length test must come first: the subtraction is unsigned and would wrap for a name shorter
// than the tail.
bool ends_with(const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Runs the same set twice: once to learn the number of the wanted call, once with that call
// failing. This holds only while both runs make the same calls up to the target.
TEST_P(ServiceFailure, GivesItsMessageAndStatus) {
    const ServiceCase &c = GetParam();
    write_sample();
    std::string trace = root + "/trace";
    ASSERT_EQ(torvask({"G", "1"}, {{"TORVASK_TRACE_CALLS", trace}}).status, 0);
    unsigned long target = 0;
    int anchors = 0, after = 0;
    // Before the anchor is reached only anchor calls are counted, afterwards only calls of
    // `service`. For "destination close" the first opening of "/A" is the anchor; the next close
    // is the decoder's input, and the second, the destination's, becomes the target.
    for (auto &call : read_trace(trace)) {
        if (anchors < c.anchor_nth) {
            if (call.service == c.anchor_service && ends_with(call.name, c.anchor_tail) &&
                ++anchors == c.anchor_nth && c.nth_after == 0) {
                target = call.number;
                break;
            }
        } else if (call.service == c.service && ++after == c.nth_after) {
            target = call.number;
            break;
        }
    }
    // Zero means the search found nothing; without this stop the second run would be given a
    // number that selects no intended call.
    ASSERT_NE(target, 0u) << "no such call in a good run";

    // The good run deleted its set at the end, so it has to be written again.
    write_sample();
    std::string before = read_file(at("G.000"));
    run_result r = torvask({"G", "1"}, {{"TORVASK_FAIL_CALL", std::to_string(target)}});
    std::string out = c.out;
    if (size_t p = out.find('@'); p != std::string::npos) out.replace(p, 1, temp_file());
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.status, c.status);
    // Rows with status 0 are failures the run gets over, and a finished run may delete the set, so
    // only status 1 is checked.
    if (r.status == 1) {
        EXPECT_EQ(read_file(at("G.000")), before) << "a failed run keeps the set";
    }
}

// The progress line appears only once the destination is open and buffered, so rows that fail
// earlier expect their message without it.
const std::string done = "Uncompressing A\n";
const std::string failed = done + "ERROR - could not uncompress compressed file -> A\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ServiceFailure,
    ::testing::Values(
        ServiceCase{"big file open", "open", "G.000", 1, "", 0, 1, "Could not open -> G.000 <- for reading\n"},
        ServiceCase{"big file buffer", "open", "G.000", 1, "setvbuf", 1, 1, "Could not assign buffer for -> G.000\n"},
        ServiceCase{"header read", "open", "G.000", 1, "read", 1, 1,
                    "ERROR - Could not read number of directories from big file\n"},
        ServiceCase{"taken temporary name", "exists", "_-_2", 1, "", 0, 0, done + "All done!\n\n"},
        ServiceCase{"temporary open", "open", "_-_2", 1, "", 0, 1, "Could not open temporary file -> @\n"},
        ServiceCase{"temporary buffer", "open", "_-_2", 1, "setvbuf", 1, 1,
                    "Could not assign buffer for temporary file -> @\n"},
        ServiceCase{"staging read", "open", "_-_2", 1, "read", 1, 1, "Error reading G.000\n"},
        ServiceCase{"staging write", "open", "_-_2", 1, "write", 1, 1, "Error writing A\n"},
        ServiceCase{"temporary flush", "open", "_-_2", 1, "flush", 1, 1, "Error writing A\n"},
        ServiceCase{"temporary close", "open", "_-_2", 1, "close", 1, 1, "Error writing A\n"},
        ServiceCase{"temporary reopen", "open", "_-_2", 2, "", 0, 1, "Could not open temporary file -> @\n"},
        ServiceCase{"decoder read", "open", "_-_2", 2, "read", 1, 1, failed},
        ServiceCase{"destination open", "open", "/A", 1, "", 0, 1, "Could not open destination file -> A\n"},
        ServiceCase{"destination buffer", "open", "/A", 1, "setvbuf", 1, 1,
                    "Could not assign buffer for destination file -> A\n"},
        ServiceCase{"destination write", "open", "/A", 1, "write", 1, 1, done + "Error writing A\n"},
        ServiceCase{"decoder input close", "open", "/A", 1, "close", 1, 0, done + "All done!\n\n"},
        ServiceCase{"destination flush", "open", "/A", 1, "flush", 1, 1, done + "Error writing A\n"},
        ServiceCase{"destination close", "open", "/A", 1, "close", 2, 1, done + "Error writing A\n"},
        ServiceCase{"big file deletion at the end", "delete", "G.000", 1, "", 0, 0, done + "All done!\n\n"},
        ServiceCase{"temporary deletion at the end", "delete", "_-_2", 1, "", 0, 0,
                    done + "Could not delete temporary working file: @\nAll done!\n\n"}),
    [](const auto &info) {
        std::string n = info.param.what;
        // Test names may hold only letters, digits and underscores: "big file open" becomes
        // "big_file_open". The cast matters because isalnum is undefined for negative values.
        for (auto &ch : n) if (!isalnum((unsigned char)ch)) ch = '_';
        return n;
    });

}  // namespace
