// A set's big files held in memory, read through the byte source the set's
// readers take: what a test needs of the host's files, and the failures it
// can show (a big file that will not open, a read that fails partway).
#pragma once
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "set/byte_source.h"

struct memory_files {
    std::vector<std::string> parts;
    std::set<int> open_fails;      // big files that will not open
    int fail_part = -1;            // reads in this big file fail ...
    size_t fail_at = 0;            // ... from this offset on

    // The big file read, where, and how the last read ended.
    int index = -1;
    size_t at = 0;
    bool failed = false;
    std::vector<int> opened;       // each open asked for, in order
    int open_now = 0;              // big files open at once (0 or 1)

    byte_source source() {
        static const byte_source_calls calls = {open, read, read_failed, skip, position, close, error};
        return byte_source{&calls, this};
    }

private:
    static memory_files *of(void *ctx) { return static_cast<memory_files *>(ctx); }
    static part_opened open(void *ctx, int index, uint64_t offset) {
        memory_files *m = of(ctx);
        close(ctx);
        m->opened.push_back(index);
        if (index >= (int)m->parts.size()) return PART_NONE;
        if (m->open_fails.count(index)) return PART_FAILED;
        m->index = index;
        m->at = (size_t)offset;
        m->open_now = 1;
        return PART_OPENED;
    }
    static size_t read(void *ctx, void *buffer, size_t size) {
        memory_files *m = of(ctx);
        const std::string &p = m->parts[(size_t)m->index];
        size_t end = p.size();
        if (m->index == m->fail_part && m->fail_at < end) end = m->fail_at;
        size_t n = m->at < end ? end - m->at : 0;
        if (size < n) n = size;
        if (n > 0) memcpy(buffer, p.data() + m->at, n);
        m->at += n;
        m->failed = n < size && end < p.size();
        return n;
    }
    static bool read_failed(void *ctx) { return of(ctx)->failed; }
    static uint64_t skip(void *ctx, uint64_t size, bool *failed) {
        memory_files *m = of(ctx);
        size_t size_of = m->parts[(size_t)m->index].size();
        if (m->index == m->fail_part) {
            *failed = true;
            return 0;
        }
        uint64_t n = m->at < size_of ? size_of - m->at : 0;
        if (size < n) n = size;
        m->at += (size_t)n;
        return n;
    }
    static uint64_t position(void *ctx) { return of(ctx)->at; }
    static int error(void *) { return EIO; }  // as a failing disk gives
    static void close(void *ctx) {
        of(ctx)->index = -1;
        of(ctx)->open_now = 0;
    }
};
