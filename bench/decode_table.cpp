/*
 * Verifies the enabled decoders on all streams they can read, then times them and prints median
 * rates. No timing starts until the whole checking pass has succeeded. Times are added up per
 * repetition, group and decoder in one flat array, where a group is a class within a coding or the
 * total of a coding. One output buffer, sized for the largest plain file, serves both passes.
 */
#include "decode_table.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "timing.h"

static const char *const coding_names[2] = {"binary", "ascii"};

// Decodes once and compares with the plain bytes; false after naming the
// file and the decoder.
static bool check(const bench_stream &s, const std::vector<uint8_t> &plain, int d,
                  std::vector<uint8_t> &out) {
    size_t len = 0;
    int rc = run_decoder(d, s.packed.data(), s.packed.size(), out.data(), out.size(), &len);
    const char *why = nullptr;
    // Moves only when the lengths agree, so the message shows byte 0 as the first difference when
    // the decoder failed or the length is wrong.
    size_t at = 0;
    if (rc != 0) {
        why = "failed";
    } else if (len != plain.size()) {
        why = "wrong length";
    } else {
        while (at < len && out[at] == plain[at]) ++at;
        if (at < len) why = "wrong bytes";
    }
    if (!why) return true;
    fprintf(stderr,
            "dcl-bench: mismatch: %s (%s): %s %s: result %d, %zu bytes of %zu, first difference "
            "at byte %zu\n",
            s.path.c_str(), coding_names[s.coding], decoder_names[d], why, rc, len, plain.size(),
            at);
    return false;
}

// Storing the sum of all touches in a volatile is a side effect the compiler must keep, and so it
// cannot drop the reads.
static volatile unsigned touched;

// Reading the stream first puts every decoder's input equally in cache.
static unsigned touch(const std::vector<uint8_t> &v) {
    unsigned sum = 0;
    // One read per 64 bytes is enough to load every cache line of that size or larger; a 200-byte
    // stream is read at 0, 64, 128 and 192.
    for (size_t i = 0; i < v.size(); i += 64) sum += v[i];
    return sum;
}

static void print_rate(double mb_s, bool shown) {
    if (shown)
        printf(" %.1f", mb_s);
    else
        printf(" -");
}

int decode_table(const std::vector<bench_stream> &streams,
                 const std::vector<std::vector<uint8_t>> &plains, int reps,
                 const bool enabled[DEC_COUNT]) {
    size_t biggest = 0;
    for (const auto &p : plains) biggest = std::max(biggest, p.size());
    // One byte more than any output, so an overlong one is seen.
    std::vector<uint8_t> out(biggest + 1);

    for (const auto &s : streams)
        for (int d = 0; d < DEC_COUNT; ++d)
            if (enabled[d] && decoder_handles(d, s.coding) && !check(s, plains[s.plain], d, out))
                return 1;

    // Groups: one per coding and class, then one total per coding.
    std::map<std::pair<int, std::string>, size_t> group_of;
    // This only collects the distinct keys. Numbers follow once the map is complete, so they run
    // in key order, binary before ascii and classes by name.
    for (const auto &s : streams) group_of.emplace(std::make_pair(s.coding, s.cls), 0);
    size_t groups = 0;
    for (auto &g : group_of) g.second = groups++;
    // With classes bin and text in both codings, the groups are 0 and 1 for binary, 2 and 3 for
    // ascii, and the totals are 4 and 5.
    const size_t total_group = groups;  // + coding
    groups += 2;

    std::vector<double> bytes(groups, 0), packed(groups, 0);
    std::vector<size_t> files(groups, 0);
    std::vector<size_t> group(streams.size());
    for (size_t i = 0; i < streams.size(); ++i) {
        const auto &s = streams[i];
        group[i] = group_of[{s.coding, s.cls}];
        // Each stream counts twice, in its class and in the total of its coding.
        for (size_t g : {group[i], total_group + s.coding}) {
            bytes[g] += plains[s.plain].size();
            packed[g] += s.packed.size();
            ++files[g];
        }
    }

    // seconds[rep][group][decoder]
    std::vector<double> seconds(static_cast<size_t>(reps) * groups * DEC_COUNT, 0);
    unsigned sink = 0;
    for (int rep = 0; rep < reps; ++rep) {
        double *row = &seconds[static_cast<size_t>(rep) * groups * DEC_COUNT];
        for (size_t i = 0; i < streams.size(); ++i) {
            const auto &s = streams[i];
            // The decoders take turns on one file before the next begins, so a slow change in the
            // machine's speed falls on all of them about equally.
            for (int d = 0; d < DEC_COUNT; ++d) {
                if (!enabled[d] || !decoder_handles(d, s.coding)) continue;
                sink += touch(s.packed);
                size_t len;
                double t0 = now_seconds();
                // The result is not looked at, since the checking pass has already decoded the
                // same stream correctly.
                run_decoder(d, s.packed.data(), s.packed.size(), out.data(), out.size(), &len);
                double dt = now_seconds() - t0;
                row[group[i] * DEC_COUNT + d] += dt;
                row[(total_group + s.coding) * DEC_COUNT + d] += dt;
            }
        }
    }

    // A repetition's rate is the group's whole output over its whole time, not a mean of rates per
    // file, so large files weigh more.
    auto rate = [&](size_t g, int d) {
        std::vector<double> r;
        for (int rep = 0; rep < reps; ++rep)
            r.push_back(bytes[g] / 1e6 /
                        seconds[(static_cast<size_t>(rep) * groups + g) * DEC_COUNT + d]);
        return median(r);
    };
    // A decoder that cannot read this coding has zero seconds here, so its rate is not finite; the
    // second argument of print_rate turns it into a dash.
    auto print_row = [&](const char *first, const char *second, size_t g, int coding) {
        printf("%s %s", first, second);
        for (int d = 0; d < DEC_COUNT; ++d)
            print_rate(enabled[d] ? rate(g, d) : 0, enabled[d] && decoder_handles(d, coding));
        if (enabled[DEC_OURS] && enabled[DEC_STORM])
            printf(" %.1fx\n", rate(g, DEC_OURS) / rate(g, DEC_STORM));
        else
            printf(" -\n");
    };

    touched = sink;
    printf("# %d repetitions, interleaved per file; MB/s = 10^6 output bytes per second, median "
           "over repetitions\n",
           reps);
    printf("# class coding files MB compressed_MB\n");
    for (const auto &[key, g] : group_of)
        printf("# %s %s %zu %.2f %.2f\n", key.second.c_str(), coding_names[key.first], files[g],
               bytes[g] / 1e6, packed[g] / 1e6);
    printf("class coding ours_MB/s storm_MB/s dynamite_MB/s ours/storm\n");
    for (int coding = 0; coding < 2; ++coding) {
        // A coding without streams has an empty total group and gets no rows.
        if (!files[total_group + coding]) continue;
        for (const auto &[key, g] : group_of)
            if (key.first == coding) print_row(key.second.c_str(), coding_names[coding], g, coding);
        print_row("total", coding_names[coding], total_group + coding, coding);
    }
    return 0;
}
