// dcl-bench: our decoder against StormLib's explode and dynamite on the same
// in-memory streams, checked byte for byte before anything is timed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "big_set.h"
#include "decode_table.h"
#include "decoders.h"
#include "inputs.h"
#include "reference.h"
#include "encode_table.h"
#include "streams.h"

static const char usage[] =
    "usage: dcl-bench [--reps N] [--decoders ours,storm,dynamite] FILE...\n"
    "           time the decoders on compressed streams (class: parent directory)\n"
    "       dcl-bench [--reps N] [--decoders LIST] --compress PATH...\n"
    "           the same on plain files or directories, compressed first with\n"
    "           StormLib's implode in both codings, dictionary 4096\n"
    "       dcl-bench [--reps N] [--dict 1024|2048|4096] [--levels LIST] --encoders PATH...\n"
    "           our encoder's levels against StormLib's implode: size and speed\n"
    "       dcl-bench [--dict N] --emit storm|fast|default|best PATH...\n"
    "           every stream of the --encoders inputs, both codings, on stdout\n"
    "       dcl-bench [--dict N] --sizes storm|fast|default|best PATH...\n"
    "           the bytes of those streams per class and coding\n"
    "       dcl-bench [--dict N] --encode-once ENCODER binary|ascii CLASS|all PATH...\n"
    "           encode one class of those inputs once (for instruction counts)\n"
    "       dcl-bench --one ours|storm|dynamite FILE\n"
    "           decode one compressed stream once (for instruction counts)\n"
    "       dcl-bench --write-compressed IN OUT [--ascii]\n"
    "           compress with StormLib's implode, dictionary 4096\n"
    "       dcl-bench --make-set NAME.000 PATH...\n"
    "           a one-file set of the plain files; prints the manifest\n"
    "       dcl-bench --write-files DIR NAME.000\n"
    "           decode a set's entries in memory and write them below DIR\n";

// Status 2 tells a wrong command line from status 1, which the modes return when the work itself
// fails.
static int bad_usage() {
    fputs(usage, stderr);
    return 2;
}

// Decodes once into a buffer big enough for any plausible stream, so the
// count of instructions holds the decode and its output copies only.
static int one(const char *decoder, const char *path) {
    int d = decoder_by_name(decoder);
    if (d < 0) return bad_usage();
    std::vector<uint8_t> in;
    if (!read_file(path, &in)) {
        fprintf(stderr, "dcl-bench: cannot read %s\n", path);
        return 1;
    }
    // The fixed part gives short streams room to expand: 1000 bytes in get 64000 + 1048576 =
    // 1112576 bytes out.
    std::vector<uint8_t> out(in.size() * 64 + (1 << 20));
    size_t len = 0;
    int rc = run_decoder(d, in.data(), in.size(), out.data(), out.size(), &len);
    printf("%s: result %d, %zu bytes in, %zu bytes out\n", decoder, rc, in.size(), len);
    return rc == 0 ? 0 : 1;
}

// coding is 0 for binary and 1 for ASCII. The output is written only when packing succeeded, and
// one message serves both failures.
static int write_compressed(const char *in_path, const char *out_path, int coding) {
    std::vector<uint8_t> in, out;
    if (!read_file(in_path, &in)) {
        fprintf(stderr, "dcl-bench: cannot read %s\n", in_path);
        return 1;
    }
    if (storm_implode(in.data(), in.size(), coding, 4096, &out) != 0 ||
        !write_file(out_path, out.data(), out.size())) {
        fprintf(stderr, "dcl-bench: cannot compress %s into %s\n", in_path, out_path);
        return 1;
    }
    return 0;
}

// The list replaces the default choice: all decoders are switched off, then each one named is
// switched on, so a repeated name does no harm. After false, enabled may be partly filled; main
// leaves at once in that case.
static bool parse_decoders(const char *list, bool enabled[DEC_COUNT]) {
    for (int d = 0; d < DEC_COUNT; ++d) enabled[d] = false;
    std::string s = list;
    size_t start = 0;
    // For "ours,storm", of size 10, the pieces start at 0 and 5, and the next start, 11, ends the
    // loop. The <= makes an empty last piece count too, so "ours," or an empty list looks up an
    // empty name and is refused.
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        int d = decoder_by_name(s.substr(start, comma - start).c_str());
        if (d < 0) return false;
        enabled[d] = true;
        start = comma + 1;
    }
    return true;
}

int main(int argc, char **argv) {
    int reps = 5;
    unsigned dict = 4096;
    bool enabled[DEC_COUNT] = {true, true, true};
    enum { DECODE, COMPRESS, ENCODERS, EMIT, SIZES, ONCE } mode = DECODE;
    std::vector<std::string> paths;
    const char *level = nullptr, *cls = nullptr, *levels = nullptr;
    int coding = 0;

    // The single-shot modes take their operands in fixed places.
    const char *first = argc > 1 ? argv[1] : "";
    if (!strcmp(first, "--one")) return argc == 4 ? one(argv[2], argv[3]) : bad_usage();
    if (!strcmp(first, "--write-compressed")) {
        if (argc == 4) return write_compressed(argv[2], argv[3], 0);
        if (argc == 5 && !strcmp(argv[4], "--ascii")) return write_compressed(argv[2], argv[3], 1);
        return bad_usage();
    }
    if (!strcmp(first, "--make-set")) {
        if (argc < 4) return bad_usage();
        std::vector<std::string> files;
        if (!expand_paths({argv + 3, argv + argc}, &files)) return 1;
        return make_set(argv[2], files);
    }
    if (!strcmp(first, "--write-files"))
        return argc == 4 ? write_files(argv[2], argv[3]) : bad_usage();

    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (!strcmp(a, "--reps") && i + 1 < argc) {
            reps = atoi(argv[++i]);
            if (reps < 1) return bad_usage();
        } else if (!strcmp(a, "--dict") && i + 1 < argc) {
            dict = (unsigned)atoi(argv[++i]);
            if (dict != 1024 && dict != 2048 && dict != 4096) return bad_usage();
        } else if (!strcmp(a, "--decoders") && i + 1 < argc) {
            if (!parse_decoders(argv[++i], enabled)) return bad_usage();
        } else if (!strcmp(a, "--compress")) {
            mode = COMPRESS;
        } else if (!strcmp(a, "--levels") && i + 1 < argc) {
            levels = argv[++i];
        } else if (!strcmp(a, "--encoders")) {
            mode = ENCODERS;
        } else if (!strcmp(a, "--emit") && i + 1 < argc) {
            mode = EMIT;
            level = argv[++i];
        } else if (!strcmp(a, "--sizes") && i + 1 < argc) {
            mode = SIZES;
            level = argv[++i];
        } else if (!strcmp(a, "--encode-once") && i + 3 < argc) {
            mode = ONCE;
            level = argv[++i];
            coding = !strcmp(argv[++i], "ascii");
            cls = argv[++i];
        } else if (a[0] == '-') {
            return bad_usage();
        } else {
            paths.push_back(a);
        }
    }
    if (paths.empty()) return bad_usage();

    std::vector<std::string> files;
    if (!expand_paths(paths, &files)) return 1;
    if (mode == ENCODERS) return encode_table(files, reps, dict, levels);
    if (mode == EMIT) return emit_streams(files, level, dict);
    if (mode == SIZES) return class_sizes(files, level, dict);
    if (mode == ONCE) return encode_class(files, level, coding, cls, dict);
    std::vector<bench_stream> streams;
    std::vector<std::vector<uint8_t>> plains;
    bool loaded = mode == COMPRESS ? load_plain_files(files, &streams, &plains)
                                   : load_compressed_files(files, &streams, &plains);
    if (!loaded) return 1;
    if (streams.empty()) {
        fprintf(stderr, "dcl-bench: no streams\n");
        return 1;
    }
    return decode_table(streams, plains, reps, enabled);
}
