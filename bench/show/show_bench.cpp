// show_bench: frame times of the real program on the deterministic headless
// run, per scene, and the program's overhead over the GL floor.
//
// 1. Runs the whole show at the nominal 60 Hz step with a frame log and
//    prints, per scene, the median, 95th percentile and worst frame time, the
//    scene's first frame (its Init's loading) against its median, the time to
//    the first frame and the whole run's time.
// 2. Traces the same run with apitrace and replays the trace with
//    `eglretrace --benchmark`, timing every replayed frame. The replay makes
//    exactly the program's GL calls with none of its own work, so the
//    program's frame time over the replay's, per scene, is our overhead. The
//    sound, which this run mixes in step on the main thread and a watched show
//    on its own thread, is left out of the program's times. Each scene's
//    first frame is compared the same way: beyond the replay's, it is the
//    program's loading.
//    The trace also shows the swap interval the run set (it must be 0).
//
// The program and the replay take turns, several times each (--runs, default
// 3), and every frame keeps its best time, which filters out most of what other
// processes on the machine cost. A scene's first frame (its Init) is left out
// of both. --no-trace makes one run of the program and prints its table only.
//
// Usage: show_bench [--runs N] [--no-trace] [--keep-trace] [program]
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "show_parts.h"

namespace {

struct Scene {
    const char* name;
    uint32_t start;  // demo ms
};
// The show's parts (show_parts.h) after the music: the scenes, then the quit
// part, whose start is the show's last frame.
#define MO_BENCH_PART(id, name, init, run, release, m0, s0, ms0, ...) {name, ShowTimeMs(m0, s0, ms0)},
const Scene kParts[] = {MO_SHOW_PARTS(MO_BENCH_PART)};
#undef MO_BENCH_PART
const Scene* const kScenes = kParts + 1;
const int kSceneCount = int(sizeof kParts / sizeof kParts[0]) - 1;
// The environment of the deterministic run, whatever display the caller has.
const char kRun[] = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy MO_HEADLESS=1";

int SceneAt(uint32_t demoMs)
{
    int scene = 0;
    for (int i = 0; i < kSceneCount; ++i)
        if (demoMs >= kScenes[i].start) scene = i;
    return scene;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

double Sum(const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v) s += x;
    return s;
}

std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool Succeeded(int status)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a shell command and returns its standard output; false when it failed.
bool Capture(const std::string& command, std::string* output)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[65536];
    size_t n = 0;
    output->clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
    return Succeeded(pclose(pipe));
}

bool OnPath(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

struct Frame {
    uint32_t clock = 0;  // the frame clock of the frame (ms)
    double ms = 0.0;     // wall time of the frame
    double mixMs = 0.0;  // of which mixing the sound in step
};

// One run of the program with a frame log; `wrapper` goes before the program
// (empty, or a tracer). Returns the frames, empty when the run failed.
std::vector<Frame> RunProgram(const std::string& program, const std::string& log, const std::string& wrapper,
                              double* seconds)
{
    const std::string command = std::string(kRun) + " MO_FRAME_LOG=" + Quote(log) + " " + wrapper + " " +
                                Quote(program) + " > /dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<Frame> frames;
    if (!Succeeded(status)) {
        std::fprintf(stderr, "show_bench: the program failed (status %d): %s\n", status, command.c_str());
        std::remove(log.c_str());
        return frames;
    }
    std::ifstream in(log);
    unsigned long long frame = 0;
    uint32_t clock = 0;
    long long us = 0, mixUs = 0;
    while (in >> frame >> clock >> us >> mixUs) {
        if (frame != frames.size()) break;
        frames.push_back({clock, double(us) / 1000.0, double(mixUs) / 1000.0});
    }
    std::remove(log.c_str());
    return frames;
}

// The frame times of one replay: from the end of the frame before (or the
// replay's start) to the end of the frame, as the program's frame log
// measures them. `benchmark` gets the replay's own "Rendered ..." line.
std::vector<double> Replay(const std::string& trace, std::string* benchmark)
{
    std::string output;
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY WAFFLE_PLATFORM=surfaceless_egl eglretrace "
                                "--headless --benchmark --pframes='opengl: CPU Start, CPU Duration' " +
                                Quote(trace) + " 2>/dev/null";
    std::vector<double> times;
    if (!Capture(command, &output)) return times;
    std::istringstream lines(output);
    std::string line;
    double previousEnd = 0.0;
    while (std::getline(lines, line)) {
        if (line.rfind("Rendered ", 0) == 0) *benchmark = line;
        if (line.rfind("frame\t", 0) != 0) continue;
        long long start = 0, duration = 0;
        if (std::sscanf(line.c_str() + 6, "%lld %lld", &start, &duration) != 2) continue;
        const double end = double(start + duration) / 1e6;
        times.push_back(end - previousEnd);
        previousEnd = end;
    }
    return times;
}

// The scene of each frame: frame n draws at the demo clock of frame n - 1's
// frame clock.
std::vector<int> ScenesOf(const std::vector<Frame>& frames)
{
    std::vector<int> scenes;
    uint32_t previous = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        scenes.push_back(SceneAt(i == 0 ? 0 : previous));
        previous = frames[i].clock;
    }
    return scenes;
}

// Every frame's best time over the runs.
std::vector<double> BestOf(const std::vector<std::vector<double>>& runs)
{
    std::vector<double> best = runs.front();
    for (const auto& run : runs)
        for (size_t i = 0; i < best.size(); ++i) best[i] = std::min(best[i], run[i]);
    return best;
}

// The steady frames of each scene (its first frame, the Init, left out).
std::vector<std::vector<double>> PerScene(const std::vector<int>& scenes, const std::vector<double>& times)
{
    std::vector<std::vector<double>> out(kSceneCount);
    for (size_t i = 1; i < times.size(); ++i)
        if (scenes[i] == scenes[i - 1]) out[scenes[i]].push_back(times[i]);
    return out;
}

void PrintFrameTable(const std::vector<Frame>& frames, const std::vector<int>& scenes, double seconds)
{
    std::vector<std::vector<double>> times(kSceneCount), mixing(kSceneCount);
    std::vector<double> first(kSceneCount, -1.0);
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i == 0 || scenes[i] != scenes[i - 1]) {
            first[scenes[i]] = frames[i].ms;  // the frame of the scene's Init
        } else {
            times[scenes[i]].push_back(frames[i].ms);
            mixing[scenes[i]].push_back(frames[i].mixMs);
        }
    }
    std::printf("%-13s %7s %9s %9s %9s %9s %12s %9s\n", "scene", "frames", "median", "p95", "worst", "first",
                "first/median", "sound");
    for (int i = 0; i < kSceneCount - 1; ++i) {
        const auto& v = times[i];
        const double median = Percentile(v, 0.5);
        std::printf("%-13s %7zu %7.2f ms %7.2f ms %7.2f ms %7.2f ms %12.1f %6.2f ms\n", kScenes[i].name, v.size() + 1,
                    median, Percentile(v, 0.95), v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()), first[i],
                    median > 0 ? first[i] / median : 0.0, Percentile(mixing[i], 0.5));
    }
    std::printf("(sound: the median time of a frame spent mixing the sound in step, on the main thread in this run)\n");
    std::printf("time to the first frame (start-up and the first Inits): %.1f ms\n", frames.front().ms);
    std::printf("whole show headless: %zu frames in %.1f s (%.2f ms a frame)\n", frames.size(), seconds,
                1000.0 * seconds / double(frames.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    std::string program = MO_PROGRAM;
    int runs = 3;
    bool trace = true;
    bool keepTrace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--no-trace") {
            trace = false;
        } else if (arg == "--keep-trace") {
            keepTrace = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "usage: show_bench [--runs N] [--no-trace] [--keep-trace] [program]\n");
            return 2;
        } else {
            program = arg;
        }
    }

    // Without the replay only the first run's frame table is printed: one run.
    if (!trace) runs = 1;

    char folderTemplate[] = "/tmp/mo_show_bench_XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr) {
        std::perror("show_bench: mkdtemp");
        return 1;
    }
    const std::string folder = folderTemplate;
    const std::string log = folder + "/frames.log";
    const std::string traceFile = folder + "/show.trace";
    auto finish = [&](int code) {
        if (!keepTrace) std::remove(traceFile.c_str());
        rmdir(folder.c_str());
        if (keepTrace && trace) std::fprintf(stderr, "show_bench: the trace is %s\n", traceFile.c_str());
        return code;
    };
    if (trace && (!OnPath("apitrace") || !OnPath("eglretrace"))) {
        std::fprintf(stderr, "show_bench: apitrace and eglretrace are needed for the overhead table "
                             "(Debian package apitrace; scripts/setup.sh installs it), or give --no-trace\n");
        return finish(1);
    }

    // The run traced first: the frame log's per-frame glFinish is in the
    // trace, so the replay finishes every frame as the program does.
    std::vector<Frame> traced;
    double tracedSeconds = 0.0;
    std::vector<std::string> intervals;
    if (trace) {
        std::fprintf(stderr, "show_bench: tracing the run with apitrace\n");
        traced = RunProgram(program, log, "apitrace trace --api egl --output " + Quote(traceFile), &tracedSeconds);
        if (traced.empty()) return finish(1);
        // The swap interval the run set: the deterministic run never waits
        // for a vertical sync.
        std::string swapCalls;
        if (Capture("apitrace dump --grep='SwapInterval' " + Quote(traceFile) + " 2>/dev/null", &swapCalls)) {
            std::istringstream lines(swapCalls);
            std::string line;
            while (std::getline(lines, line)) {
                const size_t at = line.find("interval = ");
                if (at != std::string::npos)
                    intervals.push_back(line.substr(at + 11, line.find_first_of(",)", at) - at - 11));
            }
        }
    }

    // The program untraced and the replay, taking turns, so that both meet
    // the same load from the rest of the machine.
    std::vector<std::vector<double>> programRuns, replayRuns;
    std::vector<std::string> benchmarkLines;
    std::vector<Frame> firstRun;
    double firstSeconds = 0.0;
    for (int r = 0; r < runs; ++r) {
        std::fprintf(stderr, "show_bench: program run %d of %d\n", r + 1, runs);
        double seconds = 0.0;
        const std::vector<Frame> frames = RunProgram(program, log, "", &seconds);
        if (frames.empty()) return finish(1);
        const std::vector<Frame>& reference = r == 0 ? (trace ? traced : frames) : firstRun;
        if (frames.size() != reference.size() || frames.back().clock != reference.back().clock) {
            std::fprintf(stderr, "show_bench: a run drew %zu frames, another %zu: the run is not deterministic\n",
                         frames.size(), reference.size());
            return finish(1);
        }
        if (r == 0) {
            firstRun = frames;
            firstSeconds = seconds;
        }
        // The overhead leaves out the sound mixed in step: a watched show
        // mixes it on the sound output's thread, and the trace holds GL only.
        std::vector<double> ms;
        for (const Frame& f : frames) ms.push_back(f.ms - f.mixMs);
        programRuns.push_back(ms);
        if (!trace) continue;

        std::fprintf(stderr, "show_bench: replay %d of %d\n", r + 1, runs);
        std::string line;
        std::vector<double> times = Replay(traceFile, &line);
        // The calls after the last frame (the Releases) make one more frame.
        if (times.size() < frames.size()) {
            std::fprintf(stderr, "show_bench: the replay timed %zu frames, not %zu\n", times.size(), frames.size());
            return finish(1);
        }
        times.resize(frames.size());
        replayRuns.push_back(times);
        benchmarkLines.push_back(line);
    }
    const std::vector<int> scenes = ScenesOf(firstRun);
    finish(0);

    std::printf("\nframe times of the program (run 1 of %d)\n", runs);
    PrintFrameTable(firstRun, scenes, firstSeconds);
    if (!trace) return 0;

    const std::vector<double> programBest = BestOf(programRuns);
    const std::vector<double> replayBest = BestOf(replayRuns);
    const auto programScenes = PerScene(scenes, programBest);
    const auto replayScenes = PerScene(scenes, replayBest);
    std::printf("\noverhead over the GL floor (apitrace replay), best of %d runs per frame, Init frames and the\n"
                "sound mixed in step left out\n",
                runs);
    std::printf("%-13s %7s %12s %12s %9s %12s %12s %9s\n", "scene", "frames", "program med", "replay med", "ratio",
                "program sum", "replay sum", "ratio");
    double programTotal = 0.0, replayTotal = 0.0;
    for (int i = 0; i < kSceneCount - 1; ++i) {
        const auto& p = programScenes[i];
        const auto& q = replayScenes[i];
        const double pm = Percentile(p, 0.5), qm = Percentile(q, 0.5);
        programTotal += Sum(p);
        replayTotal += Sum(q);
        std::printf("%-13s %7zu %9.3f ms %9.3f ms %9.3f %9.1f ms %9.1f ms %9.3f\n", kScenes[i].name, p.size(), pm, qm,
                    qm > 0 ? pm / qm : 0.0, Sum(p), Sum(q), Sum(q) > 0 ? Sum(p) / Sum(q) : 0.0);
    }
    std::printf("%-13s %7s %12s %12s %9s %9.1f ms %9.1f ms %9.3f\n", "all scenes", "", "", "", "", programTotal,
                replayTotal, replayTotal > 0 ? programTotal / replayTotal : 0.0);
    // A scene's first frame: the replay makes the same texture uploads and
    // meets the scene's GL state for the first time too, so what the program
    // takes beyond it is its own loading (reading and decoding the pictures,
    // building their mipmaps).
    std::printf("\nscene changes: the first frame of each scene (its Init), best of %d runs\n", runs);
    std::printf("%-13s %12s %12s %12s\n", "scene", "program", "replay", "difference");
    for (size_t i = 1; i < scenes.size(); ++i) {
        if (scenes[i] == scenes[i - 1] || scenes[i] == kSceneCount - 1) continue;
        std::printf("%-13s %9.2f ms %9.2f ms %9.2f ms\n", kScenes[scenes[i]].name, programBest[i], replayBest[i],
                    programBest[i] - replayBest[i]);
    }
    for (size_t r = 0; r < benchmarkLines.size(); ++r)
        std::printf("eglretrace --benchmark, replay %zu: %s\n", r + 1, benchmarkLines[r].c_str());
    std::printf("traced run: %.1f s\n", tracedSeconds);
    std::string joined;
    bool allZero = !intervals.empty();
    for (const std::string& v : intervals) {
        joined += (joined.empty() ? "" : ", ") + v;
        allZero = allZero && v == "0";
    }
    std::printf("swap interval set by the run: %s\n", intervals.empty() ? "(never set)" : joined.c_str());
    if (!allZero) {
        std::fprintf(stderr, "show_bench: the deterministic run must set swap interval 0\n");
        return 1;
    }
    return 0;
}
