#include "inputs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

static void walk(const fs::path &dir, std::vector<std::string> *files) {
    std::vector<fs::path> entries;
    for (const auto &e : fs::directory_iterator(dir)) entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    for (const auto &p : entries) {
        std::error_code ec;
        if (fs::is_directory(p, ec))
            walk(p, files);
        else if (fs::is_regular_file(p, ec))
            files->push_back(p.string());
    }
}

bool expand_paths(const std::vector<std::string> &paths, std::vector<std::string> *files) {
    for (const auto &p : paths) {
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            walk(p, files);
        } else if (fs::is_regular_file(p, ec)) {
            files->push_back(p);
        } else {
            fprintf(stderr, "dcl-bench: not a file or directory: %s\n", p.c_str());
            return false;
        }
    }
    return true;
}

std::string class_of(const std::string &path) {
    std::string parent = fs::path(path).parent_path().filename().string();
    return parent.empty() ? "." : parent;
}

bool read_file(const std::string &path, std::vector<uint8_t> *data) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    data->clear();
    uint8_t buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data->insert(data->end(), buf, buf + n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

bool write_file(const std::string &path, const uint8_t *data, size_t size) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(data, 1, size, f) == size;
    ok = fclose(f) == 0 && ok;
    return ok;
}
