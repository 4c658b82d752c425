// The benchmark program's entry: the usual console report, followed by the
// ratios the fill-rate goals are stated in, computed from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Keeps every fill-rate result ("pixels/s") by its function and arguments and
// prints, once all have run, each sprite fill rate against memcpy of the same
// bytes and against SDL's software renderer drawing the same scene.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own report does.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            times_[run.run_name.function_name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto rate = run.counters.find("pixels/s");
            if (rate == run.counters.end()) continue;
            rates_[run.run_name.function_name][run.run_name.args] = rate->second.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        PrintSoundRatios();
        PrintComposeRatios();
        const auto fills = rates_.find("BM_SpriteFill");
        if (fills == rates_.end()) return;
        std::printf("\nSprite fill rate as a ratio (higher is better):\n");
        std::printf("%-32s %10s %12s %12s\n", "scene", "Gpixel/s", "vs memcpy", "vs SDL soft");
        for (const auto& [args, rate] : fills->second) {
            const std::string scene = SceneOf(args);
            std::printf("%-32s %10.3f %12s %12s\n", args.c_str(), rate / 1e9,
                        Ratio(rate, "BM_MemcpyOfTheSameBytes", scene).c_str(),
                        Ratio(rate, "BM_SdlSoftwareRenderer", scene).c_str());
        }
    }

private:
    // The mixer against a plain summing loop, and the Ogg loader against vorbisfile.
    void PrintSoundRatios() const {
        const auto mixer = times_.find("BM_MixerBlockOf64Voices");
        const auto plain = times_.find("BM_PlainSumOf64Buffers");
        if (mixer != times_.end() && plain != times_.end() && plain->second > 0) {
            std::printf("\nMixer, one 10 ms block of 64 voices: %.1f us, %.2f x the plain loop, %.3f %% of one core\n",
                        mixer->second * 1e6, mixer->second / plain->second, mixer->second / 0.010 * 100);
        }
        const auto loader = times_.find("BM_OggDecodeThroughTheLoader");
        const auto vorbisfile = times_.find("BM_OggDecodeByVorbisfile");
        if (loader != times_.end() && vorbisfile != times_.end() && loader->second > 0) {
            std::printf("Ogg decode through the loader: %.2f x the speed of vorbisfile's own\n",
                        vorbisfile->second / loader->second);
        }
    }

    // Each composition form's load against reading the same bytes as that form is read.
    void PrintComposeRatios() const {
        const char* forms[][3] = {{"text", "BM_LoadTextCmp", "BM_ReadTextCmpLines"},
                                  {"binary", "BM_LoadBinaryCmp", "BM_ReadBinaryCmpBytes"},
                                  {"binary, gzip", "BM_LoadGzipCmp", "BM_ReadGzipCmpBytes"}};
        for (const auto& [form, load, read] : forms) {
            const auto l = times_.find(load);
            const auto r = times_.find(read);
            if (l == times_.end() || r == times_.end() || r->second <= 0) continue;
            std::printf("Composition load, %s form: %.2f ms, %.2f x reading its bytes\n", form, l->second * 1e3,
                        l->second / r->second);
        }
    }

    // "kind:0/full:1/threads:8" names the scene "kind:0/full:1".
    static std::string SceneOf(const std::string& args) {
        const size_t threads = args.find("/threads:");
        return threads == std::string::npos ? args : args.substr(0, threads);
    }

    std::string Ratio(double rate, const std::string& function, const std::string& scene) const {
        const auto f = rates_.find(function);
        if (f == rates_.end()) return "-";
        const auto r = f->second.find(scene);
        if (r == f->second.end() || r->second <= 0) return "-";
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", rate / r->second);
        return text;
    }

    std::map<std::string, std::map<std::string, double>> rates_;
    std::map<std::string, double> times_;  // seconds per iteration, by function
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
