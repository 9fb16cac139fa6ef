// Coverage of a forked child handed back to the fuzzing parent: the
// coverage pass's inline 8-bit counters are found in our own ELF file, and
// the child copies them into a shared mapping when it ends, from which the
// parent takes them back. (Naming the linker's bounds of the section clashes
// with the coverage pass's own references to them, and libFuzzer then never
// learns of the counters.)
#pragma once
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct forked_coverage {
    uint8_t *counters = nullptr;  // the whole binary's
    size_t bytes = 0;
    uint8_t *shared = nullptr;    // the child's copy, seen by the parent
};

// The child's status when its sanitizer reported.
constexpr int SANITIZER_EXIT = 86;

inline void forked_coverage_setup(forked_coverage *c) {
    int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    Elf64_Ehdr eh;
    std::vector<Elf64_Shdr> sh;
    std::string names;
    if (pread(fd, &eh, sizeof eh, 0) == (ssize_t)sizeof eh && memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 &&
        eh.e_ident[EI_CLASS] == ELFCLASS64 && eh.e_shstrndx < eh.e_shnum) {
        sh.resize(eh.e_shnum);
        size_t bytes = sh.size() * sizeof(Elf64_Shdr);
        if (pread(fd, sh.data(), bytes, (off_t)eh.e_shoff) == (ssize_t)bytes) {
            names.resize(sh[eh.e_shstrndx].sh_size);
            if (pread(fd, names.data(), names.size(), (off_t)sh[eh.e_shstrndx].sh_offset) != (ssize_t)names.size())
                names.clear();
        }
    }
    close(fd);
    uintptr_t load = 0;
    dl_iterate_phdr([](struct dl_phdr_info *info, size_t, void *out) {
        *(uintptr_t *)out = info->dlpi_addr;  // the first object is the program
        return 1;
    }, &load);
    for (auto &s : sh) {
        if (s.sh_name < names.size() && strcmp(names.c_str() + s.sh_name, "__sancov_cntrs") == 0) {
            c->counters = (uint8_t *)(load + s.sh_addr);
            c->bytes = s.sh_size;
        }
    }
    if (c->counters && c->bytes > 0) {
        void *m = mmap(nullptr, c->bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (m != MAP_FAILED) c->shared = (uint8_t *)m;
    }
}

// In the child, as it ends.
inline void forked_coverage_hand_back(const forked_coverage *c) {
    if (c->shared) memcpy(c->shared, c->counters, c->bytes);
}

// In the parent, once the child ended well.
inline void forked_coverage_take_back(const forked_coverage *c) {
    if (c->shared) memcpy(c->counters, c->shared, c->bytes);
}

// Where the child was forked from another process than the parent (which
// cleared its counters before the fork, see forked_coverage_clear): its
// counts are added to the parent's own, saturating.
inline void forked_coverage_add_back(const forked_coverage *c) {
    if (!c->shared) return;
    for (size_t i = 0; i < c->bytes; ++i) {
        unsigned sum = (unsigned)c->counters[i] + c->shared[i];
        c->counters[i] = (uint8_t)(sum > 255 ? 255 : sum);
    }
}

inline void forked_coverage_clear(const forked_coverage *c) {
    if (c->counters) memset(c->counters, 0, c->bytes);
}
