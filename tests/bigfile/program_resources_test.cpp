// What Windows reads from each program before it runs: the manifest
// (resource 1) that takes long paths where the system allows them and names
// the versions of Windows, and the version resource, which agrees with the
// version bigfile prints.
#include <windows.h>

#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

// UTF-16 never needs more units than UTF-8 has bytes, so a buffer of that length is enough; the
// count returned then trims it, as when the two bytes of "\xC3\xA9" become one unit.
std::wstring wide_of(const std::string &utf8) {
    std::wstring w(utf8.size(), L'\0');
    w.resize((size_t)MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), w.data(), (int)w.size()));
    return w;
}

// Maps the program as data, so none of its code runs. A program that does not load, or has no such
// resource, gives "", which the caller's searches then report as a failure.
std::string manifest_of(const std::wstring &program) {
    HMODULE m = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!m) return "";
    std::string text;
    if (HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)))
        if (HGLOBAL data = LoadResource(m, r))
            text.assign((const char *)LockResource(data), SizeofResource(m, r));
    // The resource's bytes lie in the mapping, so the text has to be copied out before this.
    FreeLibrary(m);
    return text;
}

// Looks in the 040904B0 string block alone; a missing name gives "". The size counts the ending
// null, which the loop leaves out, and the narrowing cast suits ASCII values only.
std::string version_string(const std::vector<char> &info, const wchar_t *name) {
    wchar_t *value = nullptr;
    UINT size = 0;
    std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), (void **)&value, &size) || size == 0) return "";
    std::string out;
    for (UINT i = 0; i + 1 < size; ++i) out += (char)value[i];
    return out;
}

TEST(ProgramResources, EachProgramTakesLongPathsAndTellsItsVersion) {
    run_result printed = run_binary(bigfile_binary(), ".", {"--version"});
    ASSERT_EQ(printed.out, "bigfile " TORVASK_VERSION "\n");
    for (const std::string &tool : {torvask_binary(), bigfile_binary()}) {
        SCOPED_TRACE(tool);
        const std::wstring program = wide_of(tool);
        std::string manifest = manifest_of(program);
        EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                                "true</longPathAware>"),
                  std::string::npos)
            << manifest;
        EXPECT_NE(manifest.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"), std::string::npos)
            << "Windows 10 and 11 among the supported versions";
        EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);

        DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
        ASSERT_GT(size, 0u) << "no version resource";
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));
        // Will point into info, so info must outlive its use.
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT fixed_size = 0;
        ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", (void **)&fixed, &fixed_size));
        // Major in the high 16 bits, minor in the low: 1.2 is 0x00010002.
        EXPECT_EQ(fixed->dwFileVersionMS, (DWORD)(TORVASK_VERSION_MAJOR << 16 | TORVASK_VERSION_MINOR));
        // Patch 3 is 0x00030000; the low half must be zero.
        EXPECT_EQ(fixed->dwFileVersionLS, (DWORD)(TORVASK_VERSION_PATCH << 16));
        EXPECT_EQ(version_string(info, L"ProductVersion"), TORVASK_VERSION);
        EXPECT_EQ(version_string(info, L"FileVersion"), TORVASK_VERSION);
        // Without a separator, npos + 1 wraps to 0 and the whole string is the name.
        std::string name = tool.substr(tool.find_last_of("/\\") + 1);
        EXPECT_EQ(version_string(info, L"OriginalFilename"), name);
    }
}

}  // namespace
