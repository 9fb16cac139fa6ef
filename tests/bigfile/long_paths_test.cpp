// Paths that pass MAX_PATH (260 on Windows) only once they are whole: the
// tools run in a deep current directory and are given short relative paths,
// so that the length comes from the current directory. Windows takes such a
// path only whole and marked "\\?\"; elsewhere the same runs show that
// nothing depends on where the tool stands.
#include "bigfile_fixture.h"

namespace {

// A level of 40 characters.
const std::string LEVEL = "a-level-of-forty-characters-in-the-tree-";
// Where the tree and the second set go below the deep directory: the set's
// big files pass MAX_PATH too.
const std::string output_dir = "the-output-directory-of-the-set";

class LongPaths : public BigfileTest {
protected:
    std::string deep;  // a current directory of 225 to 246 characters
    void SetUp() override {
        BigfileTest::SetUp();
        deep = root;
        // Made one level at a time, each a path Windows takes as it is.
        while (deep.size() < 225) {
            deep += "/" + LEVEL.substr(0, std::min(LEVEL.size(), 246 - deep.size() - 1));
            ASSERT_EQ(make_directory(deep, 0755), 0) << deep;
        }
    }
    run_result bigfile_in(const std::string &cwd, const std::vector<std::string> &args) {
        return run_binary(bigfile_binary(), cwd, args, {{"TMP", tmp}});
    }
};

TEST_F(LongPaths, ExtractAndPackBelowADeepCurrentDirectory) {
    // Files whose typed paths are short but whole paths are not, beside one
    // that is short either way.
    const std::string below = "LEVEL001/LEVEL002/LEVEL003/LEVEL004/LEVEL005/LEVEL006/";
    const std::map<std::string, std::string> files = {
        {below + "PROSE.TXT", prose(5000)},
        {below + "NOISE.BIN", noise(3000, 4)},
        {"top.txt", "top"},
    };
    make_tree(root + "/tree", files, {below + "EMPTY"});
    run_result first = bigfile({"pack", "SET", "../tree"});
    ASSERT_EQ(first.status, 0) << first.err;
    write_big_files(deep, "SET", read_big_files(work, "SET"));

    // The set read from the deep directory, its tree written below it: a
    // destination made with its parents, temporaries, renames.
    run_result extracted = bigfile_in(deep, {"extract", "SET", "-C", output_dir + "/x", "--quiet"});
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(extracted.err, "");

    // Packed again from there, the set written below it too.
    run_result packed = bigfile_in(deep, {"pack", output_dir + "/AGAIN", output_dir + "/x", "--quiet"});
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.err, "");
    run_result tested = bigfile_in(deep, {"test", output_dir + "/AGAIN", "--quiet"});
    EXPECT_EQ(tested.status, 0) << tested.err;

    // What the two runs made is the tree packed first.
    std::string check = fresh("check");
    run_result again = bigfile_in(check, {"extract", ".." + deep.substr(root.size()) + "/" + output_dir + "/AGAIN", "--quiet"});
    EXPECT_EQ(again.status, 0) << again.err;
    expect_same_tree(root + "/tree", check);
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

#include "host/system.h"
#include "host/host_tree.h"
#include "host/windows/wide.h"

namespace {

std::wstring wide_of(const std::string &utf8) {
    std::wstring w;
    EXPECT_TRUE(host_wide_text(utf8, &w));
    for (wchar_t &c : w)
        if (c == L'/') c = L'\\';
    return w;
}

// The host layer's own paths, from inside the deep directory: what the
// services are given, and the deletions a signal's handler makes.
class LongHostPaths : public LongPaths {
protected:
    std::wstring was;
    std::wstring whole_deep;  // "C:\\...", as the system spells the deep directory
    void SetUp() override {
        LongPaths::SetUp();
        was.resize(GetCurrentDirectoryW(0, nullptr));
        was.resize(GetCurrentDirectoryW((DWORD)was.size(), was.data()));
        ASSERT_TRUE(SetCurrentDirectoryW(wide_of(deep).c_str()));
        whole_deep.resize(GetCurrentDirectoryW(0, nullptr));
        whole_deep.resize(GetCurrentDirectoryW((DWORD)whole_deep.size(), whole_deep.data()));
    }
    void TearDown() override {
        SetCurrentDirectoryW(was.c_str());
        LongPaths::TearDown();
    }
    // A file made at a relative path below the deep directory, its levels too.
    void make_file(const std::string &relative) {
        std::wstring path = L"\\\\?\\" + whole_deep;
        std::wstring rest = wide_of(relative);
        for (size_t at = 0, slash; (slash = rest.find(L'\\', at)) != std::wstring::npos; at = slash + 1)
            CreateDirectoryW((path + L"\\" + rest.substr(0, slash)).c_str(), nullptr);
        HANDLE h = CreateFileW((path + L"\\" + rest).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }
    bool present(const std::string &relative) {
        return GetFileAttributesW((L"\\\\?\\" + whole_deep + L"\\" + wide_of(relative)).c_str()) !=
               INVALID_FILE_ATTRIBUTES;
    }
};

TEST_F(LongHostPaths, APathIsMarkedWholeWhenItsWholePathPassesMaxPath) {
    const std::string below = output_dir + "/" + output_dir + "/NAME.TXT";  // past 260 from the deep directory
    const std::string rooted = below + "/" + below + "/" + below + "/" + below;  // past 260 from any root
    struct {
        std::string typed;
        std::wstring given;
    } cases[] = {
        {"../NAME.TXT", L"..\\NAME.TXT"},  // short whole: as typed
        {"./a/../../NAME.TXT", L".\\a\\..\\..\\NAME.TXT"},
        {below, L"\\\\?\\" + whole_deep + L"\\" + wide_of(below)},
        {"./" + output_dir + "/../" + below, L"\\\\?\\" + whole_deep + L"\\" + wide_of(below)},  // levels resolved
        {"//server/share/" + rooted, L"\\\\?\\UNC\\server\\share\\" + wide_of(rooted)},
        {"C:/" + rooted, L"\\\\?\\C:\\" + wide_of(rooted)},
        {"\\\\?\\C:\\" + rooted, L"\\\\?\\C:\\" + wide_of(rooted)},  // marked already
    };
    for (const auto &c : cases) {
        std::wstring given;
        ASSERT_TRUE(host_wide_path(c.typed, &given)) << c.typed;
        EXPECT_EQ(host_utf8(given), host_utf8(c.given)) << c.typed;
    }
}

TEST_F(LongHostPaths, ASignalsHandlerDeletesTemporariesPastMaxPath) {
    const std::string below = output_dir + "/" + output_dir + "/";
    make_file(below + "BY-PATH.TMP");
    make_file(below + "IN-DIR.TMP");
    host_delete_in_signal((below + "BY-PATH.TMP").c_str());
    EXPECT_FALSE(present(below + "BY-PATH.TMP"));

    // A directory opened here is reached from anywhere after.
    std::string last;
    host_dir *dir = host_sys_open_parent(below + "IN-DIR.TMP", &last);
    ASSERT_NE(dir, nullptr);
    ASSERT_TRUE(SetCurrentDirectoryW(was.c_str()));
    host_sys_unlink_at_in_signal(dir, last.c_str());
    host_sys_close_dir(dir);
    EXPECT_FALSE(present(below + "IN-DIR.TMP"));
}

}  // namespace
#endif
