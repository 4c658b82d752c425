// Loading a composition of 200 elements over 500 frames (100,000 element
// cells) in the text form, the binary form and the binary form compressed,
// against reading the same bytes the way each form is read (the text lines
// through the line reader, the binary content through the gzip stream): the
// loader's own work, records and templates, should add little to the read.
#include "compose/compose.h"
#include "core/game.h"
#include "devices/graphic_device.h"
#include "platform/fs/fs.h"
#include "resources/binary_source.h"
#include "resources/gz_stream.h"
#include "resources/text_field.h"
#include "support/at_file_writer.h"
#include "support/byte_writer.h"
#include "support/cmp_file_writer.h"
#include "support/engine_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace testing_support;

constexpr int32_t kElements = 200;
constexpr int32_t kFrames = 500;

// Three elements in four show a whole file, the fourth one layer of it; every
// element moves and turns a little from frame to frame; a script on every
// tenth frame and a mark on every hundredth.
CmpFile Composition() {
    CmpFile file;
    for (int32_t f = 0; f < kFrames; ++f)
        file.frames.push_back({40, f % 10 == 0 ? "frameNumber = " + std::to_string(f) : std::string()});
    for (int32_t e = 0; e < kElements; ++e) {
        CmpElement element{.file = "figure.at", .layer = e % 4 == 3 ? "arm" : "", .id = e + 1};
        for (int32_t f = 0; f < kFrames; ++f)
            element.cells.push_back({.frame = f % 3, .x = static_cast<float>(e + f), .y = static_cast<float>(2 * f),
                                     .scaleX = 1.25f, .scaleY = 0.75f, .rotation = 0.5f * f, .pivotX = 8,
                                     .pivotY = 16, .alpha = 200});
        file.elements.push_back(std::move(element));
    }
    for (int32_t m = 0; m < kFrames / 100; ++m) file.marks.push_back({"mark" + std::to_string(m), 100 * m + 1});
    return file;
}

class ComposeFiles {
public:
    ComposeFiles() {
        engine_.Start("");
        engine_.Game().graphicDevice->Init(64, 48, false, false, "bench", nullptr, nullptr);
        engine_.Game().searchPaths = {"../data/"};
        AtFile at = FrameStrip(8, 4, 0xFF336699u);
        at.layers = {{"arm", 4, 3}};
        engine_.WriteFile("data/figure.at", EncodeAt30(at));
        const CmpFile file = Composition();
        const std::string binary = WriteBinaryCmp(file);
        engine_.WriteFile("data/text.cmp", WriteTextCmp(file));
        engine_.WriteFile("data/binary.cmp", binary);
        engine_.WriteFile("data/packed.cmp", GzipBytes(binary));
    }

private:
    EngineFixture engine_;
};

void LoadEachTime(benchmark::State& state, const char* file) {
    ComposeFiles files;
    for (auto _ : state) {
        std::unique_ptr<CCompose> c = LoadCompose("bench", file);
        if (!c || c->elementCells.size() != size_t{kElements} * kFrames || CGame::Instance().aniTemplates.size() != kElements)
            state.SkipWithError("the composition did not load");
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kElements * kFrames);
}

void BM_LoadTextCmp(benchmark::State& state) { LoadEachTime(state, "text.cmp"); }
void BM_LoadBinaryCmp(benchmark::State& state) { LoadEachTime(state, "binary.cmp"); }
void BM_LoadGzipCmp(benchmark::State& state) { LoadEachTime(state, "packed.cmp"); }
BENCHMARK(BM_LoadTextCmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinaryCmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGzipCmp)->Unit(benchmark::kMillisecond);

void BM_ReadTextCmpLines(benchmark::State& state) {
    ComposeFiles files;
    for (auto _ : state) {
        platform::fs::File file = platform::fs::OpenForReading("../data/text.cmp");
        std::string line;
        size_t lines = 0;
        while (ReadTextLine(file.get(), line) == TextLine::Read) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * kElements * kFrames);
}
BENCHMARK(BM_ReadTextCmpLines)->Unit(benchmark::kMillisecond);

void ReadContent(benchmark::State& state, const char* path) {
    ComposeFiles files;
    for (auto _ : state) {
        igzstream stream(path, std::ios::in | std::ios::binary);
        ContentSource content;
        if (!content.Fill(stream, uint64_t{256} << 20)) state.SkipWithError("the file did not read");
        benchmark::DoNotOptimize(content.Remaining());
    }
    state.SetItemsProcessed(state.iterations() * kElements * kFrames);
}

void BM_ReadBinaryCmpBytes(benchmark::State& state) { ReadContent(state, "../data/binary.cmp"); }
void BM_ReadGzipCmpBytes(benchmark::State& state) { ReadContent(state, "../data/packed.cmp"); }
BENCHMARK(BM_ReadBinaryCmpBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGzipCmpBytes)->Unit(benchmark::kMillisecond);

}  // namespace
