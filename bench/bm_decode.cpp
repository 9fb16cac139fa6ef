// Micro-benchmarks of our decoder and StormLib's explode on one corpus file
// per class (the one nearest 1 MB), both codings. The corpus directory is
// DCL_CORPUS, else build/corpus in the repository (bench/make-corpus).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "decoders.h"
#include "inputs.h"
#include "reference.h"

namespace {

// One packed stream and the length its decoding must give.
struct sample {
    std::vector<uint8_t> packed;
    size_t plain_size;
};

std::deque<sample> samples;  // stable addresses for the registered closures

// The output buffer is made once, outside the timed loop, so allocation is not measured. Its one
// spare byte lets an overlong result show up as a wrong length.
void bm(benchmark::State &state, int decoder, const sample *s) {
    std::vector<uint8_t> out(s->plain_size + 1);
    for (auto _ : state) {
        size_t len;
        int rc = run_decoder(decoder, s->packed.data(), s->packed.size(), out.data(), out.size(),
                             &len);
        if (rc != 0 || len != s->plain_size) state.SkipWithError("decode failed");
        // Nothing reads the output, so this keeps the compiler from treating the decoded bytes as
        // unused.
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts plain bytes, so decoders and codings compare directly however small the
    // packed stream is.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s->plain_size));
}

// A gap of -1 means no file seen yet. Sizes 900000 and 1200000 lie 148576 and 151424 from 1048576,
// so the first wins. A tie keeps the file met first, and an empty directory gives an empty path,
// which main skips.
std::string nearest_to_1mb(const std::filesystem::path &dir) {
    std::string best;
    long long best_gap = -1;
    for (const auto &e : std::filesystem::directory_iterator(dir)) {
        long long gap = std::llabs(static_cast<long long>(e.file_size()) - (1 << 20));
        if (best_gap < 0 || gap < best_gap) {
            best_gap = gap;
            best = e.path().string();
        }
    }
    return best;
}

}  // namespace

int main(int argc, char **argv) {
    const char *env = getenv("DCL_CORPUS");
    std::filesystem::path corpus = env ? env : DCL_DEFAULT_CORPUS;
    for (const char *cls : {"text", "exe", "bin"}) {
        std::error_code ec;
        // The error_code form answers false for a missing directory instead of throwing, so a
        // corpus with only some of the classes still runs.
        if (!std::filesystem::is_directory(corpus / cls, ec)) continue;
        std::string path = nearest_to_1mb(corpus / cls);
        std::vector<uint8_t> plain;
        if (path.empty() || !read_file(path, &plain)) continue;
        for (int coding = 0; coding < 2; ++coding) {
            // The sample enters the deque first and is packed in place, because the benchmarks
            // registered below keep its address until they run.
            samples.push_back({{}, plain.size()});
            storm_implode(plain.data(), plain.size(), coding, 4096, &samples.back().packed);
            for (int d : {DEC_OURS, DEC_STORM}) {
                std::string name = std::string(decoder_names[d]) + "/" + cls +
                                   (coding ? "/ascii" : "/binary");
                benchmark::RegisterBenchmark(name.c_str(), bm, d, &samples.back());
            }
        }
    }
    if (samples.empty()) {
        fprintf(stderr, "bm_decode: no corpus in %s (run bench/make-corpus)\n", corpus.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
