// Archive load times: opening the directory, looking a member up, and loading
// a 512 x 512 picture stored raw or as zlib streams of growing ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "datagen_pack.h"
#include "zel_archive.h"

namespace {

using Bytes = std::vector<unsigned char>;

// 512 x 512 RGB: a soft gradient with grain, as the full-screen pictures are.
Bytes Gradient()
{
    // 512 x 512 pixels at 3 bytes each: 786432 bytes.
    Bytes b(512 * 512 * 3);
    uint32_t seed = 1;
    for (size_t i = 0; i < b.size(); ++i) {
        // A linear congruential step per byte; its top three bits (seed >> 29) give a grain of 0
        // to 7.
        seed = seed * 1664525u + 1013904223u;
        const size_t pixel = i / 3;
        // x / 4 (0 to 127) plus y / 8 (0 to 63) plus grain stays at most 197, so no byte wraps; x
        // = 100, y = 40 gives 25 + 5 + grain.
        b[i] = static_cast<unsigned char>((pixel % 512) / 4 + (pixel / 512) / 8 + (seed >> 29));
    }
    return b;
}

// 512 x 512 RGB, mostly black with a few bright discs, as the glow layers are.
Bytes Dark()
{
    Bytes b(512 * 512 * 3, 0);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const double d = std::hypot(x - 256.0, y - 256.0);
            // Only pixels within 60 of the centre are lit, and only one channel each, picked by (x
            // + y) % 3; the value falls from 255 at the centre to just over 15 at the rim.
            if (d < 60) b[(y * 512 + x) * 3 + (x + y) % 3] = static_cast<unsigned char>(255 - 4 * d);
        }
    }
    return b;
}

class Packed {
public:
    Packed(const std::vector<datagen::Member>& members, uint32_t maxAttempts)
    {
        // The process id and a per-instance counter keep the files of concurrent runs and
        // instances apart.
        path_ = "/tmp/mo_bench_archive_" + std::to_string(getpid()) + "_" + std::to_string(counter_++) + ".bin";
        datagen::PackOptions options;
        options.maxAttempts = maxAttempts;
        std::string error;
        // The packer's error text is dropped; callers see only ok().
        ok_ = datagen::PackArchive(members, path_, &error, &report_, options);
    }
    ~Packed() { std::remove(path_.c_str()); }
    bool ok() const { return ok_; }
    const char* path() const { return path_.c_str(); }
    // Only valid when ok(): the report is empty otherwise.
    const datagen::PackedMember& first() const { return report_.front(); }

private:
    static inline int counter_ = 0;
    std::string path_;
    bool ok_ = false;
    std::vector<datagen::PackedMember> report_;
};

std::vector<datagen::Member> Directory(size_t count)
{
    std::vector<datagen::Member> members;
    // Names run scene100.bmp upward, each member 64 bytes of 1.
    for (size_t i = 0; i < count; ++i) members.push_back({"scene" + std::to_string(100 + i) + ".bmp", Bytes(64, 1)});
    return members;
}

void BM_OpenDirectory(benchmark::State& state)
{
    Packed packed(Directory(static_cast<size_t>(state.range(0))), 0);
    if (!packed.ok()) return state.SkipWithError("pack failed");
    for (auto _ : state) {
        zel_cArchive archive;
        // A fresh archive per iteration, closed by its destructor, so each pass reads the whole
        // directory.
        benchmark::DoNotOptimize(archive.Open(packed.path()));
    }
}
BENCHMARK(BM_OpenDirectory)->Arg(40)->Arg(1000);

void BM_LookupLast(benchmark::State& state)
{
    Packed packed(Directory(40), 0);
    zel_cArchive archive;
    if (!packed.ok() || !archive.Open(packed.path())) return state.SkipWithError("open failed");
    // FindIndex lowers the query, so it matches only the last of the 40 names, scene139.bmp, after
    // scanning every entry.
    for (auto _ : state) benchmark::DoNotOptimize(archive.FindIndex("SCENE139.BMP"));
}
BENCHMARK(BM_LookupLast);

// Loads and releases one picture. Argument 0: content (0 gradient, 1 dark);
// argument 1: the packer's attempt limit (0 = raw, 1000 = smallest stream).
void BM_LoadPicture(benchmark::State& state)
{
    const Bytes data = state.range(0) == 0 ? Gradient() : Dark();
    Packed packed({{"picture.bmp", data}}, static_cast<uint32_t>(state.range(1)));
    zel_cArchive archive;
    if (!packed.ok() || !archive.Open(packed.path())) return state.SkipWithError("open failed");
    for (auto _ : state) {
        benchmark::DoNotOptimize(archive.GetMemberData("picture.bmp"));
        // Releasing drops the cached bytes, so the next iteration reads and inflates again.
        archive.ReleaseMemberData("picture.bmp");
    }
    const datagen::PackedMember& p = packed.first();
    state.counters["stored_kb"] = p.storedSize / 1024.0;
    // A raw member took no attempts, so it reports 0.
    state.counters["attempts"] = p.storage == datagen::Storage::Zlib ? p.attempts : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
// Two contents times three attempt limits: six runs.
BENCHMARK(BM_LoadPicture)
    ->ArgsProduct({{0, 1}, {0, 3, 1000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
