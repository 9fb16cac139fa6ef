/*
 * Builds pairs of compressed stream and expected plain bytes from either side: plain files are
 * packed with StormLib, compressed ones unpacked with it. Each stream refers to its plain text by
 * index, so plains must not be reordered or erased from afterwards. The first failure ends the
 * load, with entries from earlier files left in both vectors.
 */
#include "streams.h"

#include <cstdio>

#include "inputs.h"
#include "reference.h"

bool load_plain_files(const std::vector<std::string> &files, std::vector<bench_stream> *streams,
                      std::vector<std::vector<uint8_t>> *plains) {
    size_t empty = 0;
    for (const auto &path : files) {
        std::vector<uint8_t> data;
        if (!read_file(path, &data)) {
            fprintf(stderr, "dcl-bench: cannot read %s\n", path.c_str());
            return false;
        }
        if (data.empty()) {
            ++empty;
            continue;
        }
        for (int coding = 0; coding < 2; ++coding) {
            // The index is the slot data will take below, after both codings have packed it, so
            // the two streams share one plain text.
            bench_stream s{path, class_of(path), coding, plains->size(), {}};
            int rc = storm_implode(data.data(), data.size(), coding, 4096, &s.packed);
            if (rc != 0) {
                fprintf(stderr, "dcl-bench: StormLib implode failed (%d) on %s\n", rc,
                        path.c_str());
                return false;
            }
            streams->push_back(std::move(s));
        }
        plains->push_back(std::move(data));
    }
    if (empty) printf("# left out %zu empty files\n", empty);
    return true;
}

bool load_compressed_files(const std::vector<std::string> &files,
                           std::vector<bench_stream> *streams,
                           std::vector<std::vector<uint8_t>> *plains) {
    for (const auto &path : files) {
        bench_stream s{path, class_of(path), 0, plains->size(), {}};
        if (!read_file(path, &s.packed)) {
            fprintf(stderr, "dcl-bench: cannot read %s\n", path.c_str());
            return false;
        }
        // The first byte must be a coding, 0 or 1; the size test comes first so that an empty file
        // is not indexed.
        if (s.packed.size() < 2 || s.packed[0] > 1) {
            fprintf(stderr, "dcl-bench: not a compressed stream: %s\n", path.c_str());
            return false;
        }
        s.coding = s.packed[0];
        std::vector<uint8_t> plain;
        int rc = storm_explode_grow(s.packed.data(), s.packed.size(), &plain);
        if (rc != 0) {
            fprintf(stderr, "dcl-bench: StormLib explode rejects %s (%d): no reference output\n",
                    path.c_str(), rc);
            return false;
        }
        plains->push_back(std::move(plain));
        streams->push_back(std::move(s));
    }
    return true;
}
