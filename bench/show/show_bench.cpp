// show_bench: frame times of the real program on the deterministic headless
// run, per scene. Runs the whole show at the nominal 60 Hz step with a frame
// log, then prints, per scene, the median, 95th percentile and worst frame
// time, the scene's first frame (its Init's loading) against its median, the
// time to the first frame and the whole run's time.
// Usage: show_bench [program]   (default: the built program)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Scene {
    const char* name;
    uint32_t start;  // demo ms
};
const Scene kScenes[] = {{"intro", 0},        {"neurons", 13007}, {"wave", 28009},   {"cubes", 41000},
                         {"machine", 53006},  {"greetings", 66009}, {"morph", 95006}, {"tunnel", 115005},
                         {"end", 132000},     {"(last frame)", 227000}};
const int kSceneCount = int(sizeof kScenes / sizeof kScenes[0]);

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

}  // namespace

int main(int argc, char** argv)
{
    const std::string program = argc > 1 ? argv[1] : MO_PROGRAM;
    const std::string log = "/tmp/mo_show_bench_" + std::to_string(getpid()) + ".log";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy MO_HEADLESS=1 MO_FRAME_LOG='" +
                                log + "' '" + program + "' > /dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "show_bench: the program failed (status %d)\n", status);
        return 1;
    }

    // Frame n draws at the demo clock of frame n - 1's frame clock.
    std::vector<std::vector<double>> times(kSceneCount);
    std::vector<double> first(kSceneCount, -1.0);
    std::ifstream in(log);
    unsigned long long frame = 0;
    uint32_t clock = 0, previousClock = 0;
    long long us = 0;
    double firstFrameMs = -1.0;
    size_t frames = 0;
    while (in >> frame >> clock >> us) {
        const uint32_t demo = frame == 0 ? 0 : previousClock;
        previousClock = clock;
        const int scene = SceneAt(demo);
        const double ms = double(us) / 1000.0;
        if (frame == 0) {
            firstFrameMs = ms;
        } else if (first[scene] < 0.0) {
            first[scene] = ms;  // the frame of the scene's Init
        } else {
            times[scene].push_back(ms);
        }
        ++frames;
    }
    std::remove(log.c_str());
    if (frames == 0) {
        std::fprintf(stderr, "show_bench: no frame log\n");
        return 1;
    }

    std::printf("%-13s %7s %9s %9s %9s %9s %12s\n", "scene", "frames", "median", "p95", "worst", "first", "first/median");
    for (int i = 0; i < kSceneCount - 1; ++i) {
        const auto& v = times[i];
        const double median = Percentile(v, 0.5);
        const double firstMs = i == 0 ? firstFrameMs : first[i];
        std::printf("%-13s %7zu %7.2f ms %7.2f ms %7.2f ms %7.2f ms %12.1f\n", kScenes[i].name, v.size() + 1, median,
                    Percentile(v, 0.95), v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()), firstMs,
                    median > 0 ? firstMs / median : 0.0);
    }
    std::printf("time to the first frame (start-up and the first Inits): %.1f ms\n", firstFrameMs);
    std::printf("whole show headless: %zu frames in %.1f s (%.2f ms a frame)\n", frames, seconds,
                1000.0 * seconds / double(frames));
    return 0;
}
