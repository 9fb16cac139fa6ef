#include "encode_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "dcl/implode.h"
#include "inputs.h"
#include "ours.h"
#include "reference.h"
#include "timing.h"

namespace {

// Encoder 0 is StormLib's implode, 1 to 3 our levels fast, default, best.
enum { ENC_STORM, ENC_FAST, ENC_DEFAULT, ENC_BEST, ENC_COUNT };
const char *const encoder_names[ENC_COUNT] = {"storm", "fast", "default", "best"};
const char *const coding_names[2] = {"binary", "ascii"};
unsigned DICT = 4096;  // set by encode_table
bool ENC_ON[ENC_COUNT] = {true, true, true, true};  // StormLib's always

// A read position in bytes owned elsewhere: p is the next byte and left counts those remaining.
// The input must outlive it.
struct source {
    const uint8_t *p;
    size_t left;
};

// The read callback for dcl_implode. With 10 bytes left and n = 8, successive calls give 8, 2 and
// then 0.
size_t take(void *ctx, uint8_t *buf, size_t n) {
    source *s = static_cast<source *>(ctx);
    if (n > s->left) n = s->left;
    memcpy(buf, s->p, n);
    s->p += n;
    s->left -= n;
    return n;
}

// The write callback; ctx is the output vector. Appending has no failure to report short of an
// exception, so it returns true.
bool put(void *ctx, const uint8_t *buf, size_t n) {
    static_cast<std::vector<uint8_t> *>(ctx)->insert(static_cast<std::vector<uint8_t> *>(ctx)->end(),
                                                     buf, buf + n);
    return true;
}

// Both encoders append to a vector whose capacity survives between calls,
// so neither pays for growing it once warmed up.
int encode(int enc, const std::vector<uint8_t> &in, int coding, std::vector<uint8_t> *out) {
    if (enc == ENC_STORM) return storm_implode(in.data(), in.size(), coding, DICT, out);
    out->clear();
    source s{in.data(), in.size()};
    // Subtracting ENC_FAST turns encoders 1, 2, 3 into levels 0, 1, 2, so the enum above must keep
    // the order of dcl_level.
    return dcl_implode(take, &s, put, out, static_cast<dcl_coding>(coding), DICT,
                       static_cast<dcl_level>(enc - ENC_FAST));
}

// Requires both decoders to restore the plain bytes, so a stream that only our own decoder can
// read fails as well. out needs more room than the plain size for an overlong result to show.
bool round_trip(const std::string &path, int enc, int coding, const std::vector<uint8_t> &plain,
                const std::vector<uint8_t> &packed, std::vector<uint8_t> &out) {
    for (int dec = 0; dec < 2; ++dec) {
        size_t len = 0;
        int rc = dec == 0 ? ours_explode(packed.data(), packed.size(), out.data(), out.size(), &len)
                          : storm_explode(packed.data(), packed.size(), out.data(), out.size(), &len);
        // memcmp comes last because it may run only once the lengths are known to agree.
        if (rc == 0 && len == plain.size() && memcmp(out.data(), plain.data(), len) == 0) continue;
        fprintf(stderr,
                "dcl-bench: mismatch: %s (%s): %s encoder's stream, %s decoder: result %d, %zu "
                "bytes of %zu\n",
                path.c_str(), coding_names[coding], encoder_names[enc], dec == 0 ? "ours" : "storm",
                rc, len, plain.size());
        return false;
    }
    return true;
}

}  // namespace

namespace {

// The corpus files (empty ones left out: StormLib's explode refuses the
// 4-byte stream of empty input), then the generated classes.
struct encoder_inputs {
    std::vector<std::vector<uint8_t>> plains;
    std::vector<std::string> paths, classes;
    std::vector<char> generated;
    size_t empty = 0, biggest = 0;
};

bool load_inputs(const std::vector<std::string> &files, encoder_inputs *in) {
    auto add = [&](std::vector<uint8_t> data, const std::string &path, std::string cls, bool gen) {
        in->biggest = std::max(in->biggest, data.size());
        in->plains.push_back(std::move(data));
        in->paths.push_back(path);
        in->classes.push_back(std::move(cls));
        in->generated.push_back(gen);
    };
    for (const auto &f : files) {
        std::vector<uint8_t> data;
        if (!read_file(f, &data)) {
            fprintf(stderr, "dcl-bench: cannot read %s\n", f.c_str());
            return false;
        }
        if (data.empty())
            ++in->empty;
        else
            add(std::move(data), f, class_of(f), false);
    }
    std::vector<std::vector<uint8_t>> made;
    std::vector<std::string> names;
    generated_runs(&made, &names);
    generated_shapes(&made, &names);
    for (size_t i = 0; i < made.size(); ++i)
        add(std::move(made[i]), names[i], names[i].substr(0, names[i].find('/')), true);
    if (in->plains.empty()) {
        fprintf(stderr, "dcl-bench: no files\n");
        return false;
    }
    return true;
}

int encoder_by_name(const char *name) {
    for (int enc = 0; enc < ENC_COUNT; ++enc)
        if (!strcmp(name, encoder_names[enc])) return enc;
    return -1;
}

// Kept out of line so that an instruction count can be limited to it.
__attribute__((noinline)) int encode_class_once(const encoder_inputs &in, int enc, int coding,
                                                const std::string &cls, std::vector<uint8_t> *out) {
    int failed = 0;
    for (size_t i = 0; i < in.plains.size(); ++i)
        if (cls == "all" || in.classes[i] == cls) failed |= encode(enc, in.plains[i], coding, out);
    return failed;
}

}  // namespace

int emit_streams(const std::vector<std::string> &files, const char *level, unsigned dict) {
    DICT = dict;
    const int enc = encoder_by_name(level);
    encoder_inputs in;
    if (enc < 0 || !load_inputs(files, &in)) return 1;
    std::vector<uint8_t> packed;
    for (size_t i = 0; i < in.plains.size(); ++i)
        for (int coding = 0; coding < 2; ++coding) {
            if (encode(enc, in.plains[i], coding, &packed) != 0) return 1;
            fwrite(packed.data(), 1, packed.size(), stdout);
        }
    return 0;
}

int class_sizes(const std::vector<std::string> &files, const char *level, unsigned dict) {
    DICT = dict;
    const int enc = encoder_by_name(level);
    encoder_inputs in;
    if (enc < 0 || !load_inputs(files, &in)) return 1;
    std::map<std::string, std::array<uint64_t, 2>> bytes;
    std::vector<uint8_t> packed;
    for (size_t i = 0; i < in.plains.size(); ++i)
        for (int coding = 0; coding < 2; ++coding) {
            if (encode(enc, in.plains[i], coding, &packed) != 0) return 1;
            bytes[in.classes[i]][coding] += packed.size();
        }
    for (const auto &[cls, b] : bytes)
        for (int coding = 0; coding < 2; ++coding)
            printf("%s %s %llu\n", cls.c_str(), coding_names[coding], (unsigned long long)b[coding]);
    return 0;
}

int encode_class(const std::vector<std::string> &files, const char *level, int coding,
                 const char *cls, unsigned dict) {
    DICT = dict;
    const int enc = encoder_by_name(level);
    encoder_inputs in;
    if (enc < 0 || !load_inputs(files, &in)) return 1;
    std::vector<uint8_t> packed;
    return encode_class_once(in, enc, coding, cls, &packed);
}

int encode_table(const std::vector<std::string> &files, int reps, unsigned dict, const char *levels) {
    DICT = dict;
    if (levels) {
        for (int enc = ENC_FAST; enc < ENC_COUNT; ++enc)
            ENC_ON[enc] = strstr(levels, encoder_names[enc]) != nullptr;
    }
    encoder_inputs in;
    if (!load_inputs(files, &in)) return 1;
    std::vector<std::vector<uint8_t>> &plains = in.plains;
    const std::vector<std::string> &paths = in.paths, &classes = in.classes;
    const std::vector<char> &generated = in.generated;
    const size_t empty = in.empty, biggest = in.biggest;

    // Groups: one per coding and class, then a total per coding.
    std::map<std::string, size_t> class_index;
    for (const auto &c : classes) class_index.emplace(c, 0);
    size_t nclass = 0;
    for (auto &c : class_index) c.second = nclass++;
    // Then a total per coding, and one of the files alone (without the
    // generated maps).
    const size_t files_total = nclass + 1, groups = nclass + 2;
    auto gi = [&](int coding, size_t g) { return coding * groups + g; };

    std::vector<double> in_bytes(2 * groups, 0);
    std::vector<double> out_bytes(2 * groups * ENC_COUNT, 0);
    std::vector<size_t> group(plains.size());
    std::vector<uint8_t> packed, out(biggest + 1);
    std::vector<uint8_t> buffers[ENC_COUNT];

    for (size_t i = 0; i < plains.size(); ++i) {
        group[i] = class_index[classes[i]];
        for (int coding = 0; coding < 2; ++coding) {
            for (size_t g : {group[i], nclass, files_total})
                if (g != files_total || generated[i] == 0) in_bytes[gi(coding, g)] += plains[i].size();
            for (int enc = 0; enc < ENC_COUNT; ++enc) {
                if (!ENC_ON[enc]) continue;
                int rc = encode(enc, plains[i], coding, &packed);
                if (rc != 0) {
                    fprintf(stderr, "dcl-bench: %s encoder failed (%d) on %s\n",
                            encoder_names[enc], rc, paths[i].c_str());
                    return 1;
                }
                if (!round_trip(paths[i], enc, coding, plains[i], packed, out)) return 1;
                for (size_t g : {group[i], nclass, files_total})
                    if (g != files_total || generated[i] == 0) out_bytes[gi(coding, g) * ENC_COUNT + enc] += packed.size();
                buffers[enc].reserve(packed.size());
            }
        }
    }

    // seconds[rep][coding group][encoder], interleaved per file.
    std::vector<double> seconds(static_cast<size_t>(reps) * 2 * groups * ENC_COUNT, 0);
    for (int rep = 0; rep < reps; ++rep) {
        double *row = &seconds[static_cast<size_t>(rep) * 2 * groups * ENC_COUNT];
        for (size_t i = 0; i < plains.size(); ++i)
            for (int coding = 0; coding < 2; ++coding)
                for (int enc = 0; enc < ENC_COUNT; ++enc) {
                    if (!ENC_ON[enc]) continue;
                    double t0 = now_seconds();
                    encode(enc, plains[i], coding, &buffers[enc]);
                    double dt = now_seconds() - t0;
                    row[gi(coding, group[i]) * ENC_COUNT + enc] += dt;
                    row[gi(coding, nclass) * ENC_COUNT + enc] += dt;
                    if (generated[i] == 0) row[gi(coding, files_total) * ENC_COUNT + enc] += dt;
                }
    }

    auto rate = [&](size_t g, int enc) {
        std::vector<double> r;
        for (int rep = 0; rep < reps; ++rep)
            r.push_back(in_bytes[g] / 1e6 /
                        seconds[(static_cast<size_t>(rep) * 2 * groups + g) * ENC_COUNT + enc]);
        return median(r);
    };
    auto print_row = [&](const char *first, int enc, int coding, size_t g) {
        size_t k = gi(coding, g);
        double ours = rate(k, enc), storm = rate(k, ENC_STORM);
        printf("%s %s %s %.3f %.2fx %.1f %.1f\n", first, encoder_names[enc], coding_names[coding],
               out_bytes[k * ENC_COUNT + enc] / out_bytes[k * ENC_COUNT + ENC_STORM], ours / storm,
               ours, storm);
    };

    if (empty) printf("# left out %zu empty files\n", empty);
    printf("# %zu files, %.1f MB; dictionary %u; %d repetitions, interleaved per file; MB/s = "
           "10^6 input bytes per second, median over repetitions\n",
           plains.size(), in_bytes[gi(0, nclass)] / 1e6, DICT, reps);
    printf("# size_ratio = our compressed size / StormLib's; speed_ratio = our MB/s / StormLib's\n");
    printf("# runs: generated level maps; sp1000 ... block4k: generated shapes (bench/inputs.h);\n"
           "# total: every class; files: the files alone\n");
    printf("class level coding size_ratio speed_ratio ours_MB/s storm_MB/s\n");
    for (int enc = ENC_FAST; enc < ENC_COUNT; ++enc)
        for (int coding = 0; coding < 2 && ENC_ON[enc]; ++coding) {
            for (const auto &[name, g] : class_index) print_row(name.c_str(), enc, coding, g);
            print_row("total", enc, coding, nclass);
            print_row("files", enc, coding, files_total);
        }
    return 0;
}
