// scene_change_bench: what each scene change of the show costs, measured as the
// show meets it: in a fresh process each time, with the scenes before it played
// in the show's order (intro, neurons, wave, ...), so that every scene's first
// frame is the first time its pictures are read, decoded and sent to OpenGL and
// the first time OpenGL meets its drawing state.
//
// A scene change is one frame, made as the kernel makes it: the clear, the new
// scene's Init and Run, the old scene's Release, glFinish. It is compared with
// the frame after it (clear, Run, glFinish). The Init is split into the work the
// textures' upload makes OpenGL and GLU do (glTexImage2D, gluBuild2DMipmaps, and
// the texture names and parameters), timed by wrapping those calls in this
// program, and the rest: ours (the archive's reads, decoding, alpha merging and
// conversions, the buffers' allocation and first touch).
//
//   build/bench/show/scene_change_bench [--runs N] [--cold] [--cache DIR]
//
// Runs itself N times (default 10) in fresh processes after one run that warms
// the shader cache and the file cache, and prints per scene change the median
// of each figure over the runs. --cold runs with Mesa's shader cache off
// (MESA_SHADER_CACHE_DISABLE). --cache DIR keeps Mesa's shader cache in DIR
// (emptied before the warming run) rather than the user's own. The pictures
// come from the built Data.bin, or the file named by MO_BENCH_DATA.
//
//   build/bench/show/scene_change_bench --child
//
// makes one run in this process and prints one line per scene change, for
// profiling (valgrind --tool=callgrind --toggle-collect='Scene*_Init*' ...).
#include <GL/gl.h>
#include <GL/glu.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "show.h"
#include "toolkit.h"
#include "zel_archive.h"
#include "zel_demokernel.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the calling thread: what the main thread's own work costs,
// whatever else the shared machine runs meanwhile.
double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// CPU time and page faults spent inside the wrapped calls since the last reset.
// Calls made from inside a wrapped call (GLU's own glTexImage2D per level)
// count in the outer call only.
struct Inside {
    double texImage = 0.0;  // glTexImage2D called by us (level 0)
    double mipmaps = 0.0;   // gluBuild2DMipmaps: GLU's halving and its uploads
    double otherGl = 0.0;   // texture names, binds, parameters, deletes
    double reads = 0.0;     // fread: the archive's member reads
    long glFaults = 0;      // page faults inside the GL and GLU calls
};
Inside g_inside;
int g_depth = 0;

template <typename F>
F Real(F, const char* name)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "scene_change_bench: no %s to wrap\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(symbol);
}

// Runs call, adding its time (and for GL its page faults) to *total when it is
// the outermost wrapped call.
template <typename Call>
auto Timed(double* total, bool gl, Call call)
{
    const bool outer = g_depth++ == 0;
    const long faults = outer && gl ? MinorFaults() : 0;
    const double start = CpuMs();
    struct Leave {
        double* total;
        bool outer, gl;
        long faults;
        double start;
        ~Leave()
        {
            if (outer) {
                *total += CpuMs() - start;
                if (gl) g_inside.glFaults += MinorFaults() - faults;
            }
            --g_depth;
        }
    } leave{total, outer, gl, faults, start};
    return call();
}

}  // namespace

// The wrapped calls. The program's own references bind to these at link time,
// GLU's references to glTexImage2D through the dynamic linker.
extern "C" {

void GLAPIENTRY glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, const GLvoid* pixels)
{
    static const auto real = Real(&glTexImage2D, "glTexImage2D");
    Timed(&g_inside.texImage, true,
          [&] { real(target, level, internalFormat, width, height, border, format, type, pixels); });
}

GLint GLAPIENTRY gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                                   GLenum type, const void* data)
{
    static const auto real = Real(&gluBuild2DMipmaps, "gluBuild2DMipmaps");
    return Timed(&g_inside.mipmaps, true,
                 [&] { return real(target, internalFormat, width, height, format, type, data); });
}

void GLAPIENTRY glGenTextures(GLsizei n, GLuint* textures)
{
    static const auto real = Real(&glGenTextures, "glGenTextures");
    Timed(&g_inside.otherGl, true, [&] { real(n, textures); });
}

void GLAPIENTRY glDeleteTextures(GLsizei n, const GLuint* textures)
{
    static const auto real = Real(&glDeleteTextures, "glDeleteTextures");
    Timed(&g_inside.otherGl, true, [&] { real(n, textures); });
}

void GLAPIENTRY glBindTexture(GLenum target, GLuint texture)
{
    static const auto real = Real(&glBindTexture, "glBindTexture");
    Timed(&g_inside.otherGl, true, [&] { real(target, texture); });
}

void GLAPIENTRY glTexParameteri(GLenum target, GLenum name, GLint value)
{
    static const auto real = Real(&glTexParameteri, "glTexParameteri");
    Timed(&g_inside.otherGl, true, [&] { real(target, name, value); });
}

size_t fread(void* buffer, size_t size, size_t count, FILE* stream)
{
    static const auto real = Real(&fread, "fread");
    return Timed(&g_inside.reads, false, [&] { return real(buffer, size, count, stream); });
}

}  // extern "C"

namespace {

struct Scene {
    const char* name;
    bool (*init)(uint32_t, uint32_t);
    bool (*run)(float);
    void (*release)();
};
// The show's scenes in the order the script plays them, from its list of parts.
#define MO_BENCH_SCENE(id, name, init, run, release, ...) {name, init, run, release},
const Scene kScenes[] = {MO_SHOW_SCENES(MO_BENCH_SCENE)};
#undef MO_BENCH_SCENE
constexpr int kSceneCount = int(sizeof kScenes / sizeof kScenes[0]);
// The frames each scene plays before the next one starts.
constexpr int kFramesPerScene = 3;
constexpr float kElapsed = 60.0f / 60.0f;  // one nominal frame at 60 Hz

// The figures of one scene change, in ms unless said otherwise.
struct Change {
    double first = 0;      // the scene's first frame
    double after = 0;      // the frame after it
    double init = 0;       // the scene's Init
    double initCpu = 0;    // its CPU time; the rest of the split is CPU time too
    double texImage = 0;   // of which glTexImage2D
    double mipmaps = 0;    // of which gluBuild2DMipmaps
    double otherGl = 0;    // of which the other texture calls
    double ours = 0;       // of which ours: the Init less the calls above
    double reads = 0;      // of ours, the archive's reads
    double firstRun = 0;   // the first frame's Run
    double afterRun = 0;   // the next frame's Run
    double release = 0;    // the old scene's Release, in the first frame
    double oursFaults = 0; // page faults in ours (count)
    double glFaults = 0;   // page faults inside the GL and GLU calls (count)
};
constexpr int kFields = 14;

double* Field(Change& c, int i)
{
    double* fields[kFields] = {&c.first,   &c.after,    &c.init,     &c.initCpu,  &c.texImage,
                               &c.mipmaps, &c.otherGl,  &c.ours,     &c.reads,    &c.firstRun,
                               &c.afterRun, &c.release, &c.oursFaults, &c.glFaults};
    return fields[i];
}

// One frame of a scene that has started: the time of clear, Run and glFinish.
double Frame(const Scene& scene, double* run)
{
    const Clock::time_point start = Clock::now();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Clock::time_point runStart = Clock::now();
    scene.run(kElapsed);
    if (run != nullptr) *run = MsSince(runStart);
    glFinish();
    return MsSince(start);
}

// The change to scene `to`, in the kernel's order: the new scene's Init and
// Run, then the old scene's Release (none before the first scene).
Change SceneChange(const Scene* from, const Scene& to)
{
    Change c;
    const Clock::time_point start = Clock::now();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    g_inside = Inside{};
    const long faults = MinorFaults();
    const Clock::time_point initStart = Clock::now();
    const double initCpuStart = CpuMs();
    to.init(0, 0);
    c.initCpu = CpuMs() - initCpuStart;
    c.init = MsSince(initStart);
    const Inside inside = g_inside;
    c.texImage = inside.texImage;
    c.mipmaps = inside.mipmaps;
    c.otherGl = inside.otherGl;
    c.reads = inside.reads;
    c.ours = c.initCpu - inside.texImage - inside.mipmaps - inside.otherGl;
    c.glFaults = double(inside.glFaults);
    c.oursFaults = double(MinorFaults() - faults - inside.glFaults);

    const Clock::time_point runStart = Clock::now();
    to.run(kElapsed);
    c.firstRun = MsSince(runStart);
    if (from != nullptr) {
        const Clock::time_point releaseStart = Clock::now();
        from->release();
        c.release = MsSince(releaseStart);
    }
    glFinish();
    c.first = MsSince(start);
    c.after = Frame(to, &c.afterRun);
    return c;
}

// One run of the show's scene changes in this process; one line per change
// after the first scene's start.
int Child()
{
    zel_cDemoKernel kernel;
    if (!kernel.Create("scene_change_bench", 640, 480, -1, -1, 32)) {
        std::fprintf(stderr, "scene_change_bench: no OpenGL context\n");
        return 1;
    }
    const char* data = std::getenv("MO_BENCH_DATA");
    if (data == nullptr) data = MO_DATA_BIN;
    if (!g_Archive.Open(data)) {
        std::fprintf(stderr, "scene_change_bench: cannot open %s\n", data);
        return 1;
    }
    g_pArchive = &g_Archive;
    // The music is loaded before the first scene and held to the end.
    g_Archive.GetMemberData("marble_orchestra.oxm");

    SceneChange(nullptr, kScenes[0]);
    for (int s = 1; s < kSceneCount; ++s) {
        for (int f = 2; f < kFramesPerScene; ++f) Frame(kScenes[s - 1], nullptr);
        Change c = SceneChange(&kScenes[s - 1], kScenes[s]);
        std::printf("%s", kScenes[s].name);
        for (int i = 0; i < kFields; ++i) std::printf(" %.4f", *Field(c, i));
        std::printf("\n");
    }
    std::fflush(stdout);
    kScenes[kSceneCount - 1].release();
    ReleaseShowGL();
    g_Archive.Close();
    kernel.DestroyDisplayWindow();
    return glGetError() == GL_NO_ERROR ? 0 : 1;
}

// This program's own path, for running it again.
std::string SelfPath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    return std::string(path, size_t(n));
}

std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// One run in a fresh process: its scene changes in order, or false when it failed.
bool RunChild(const std::string& self, std::vector<Change>* changes)
{
    changes->clear();
    FILE* pipe = popen((Quote(self) + " --child").c_str(), "r");
    if (pipe == nullptr) return false;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char name[64];
        int used = 0;
        if (std::sscanf(line, "%63s%n", name, &used) != 1) continue;
        Change c;
        const char* at = line + used;
        bool complete = true;
        for (int i = 0; i < kFields && complete; ++i) {
            int n = 0;
            complete = std::sscanf(at, "%lf%n", Field(c, i), &n) == 1;
            at += n;
        }
        if (complete) changes->push_back(c);
    }
    const int status = pclose(pipe);
    return status == 0 && changes->size() == size_t(kSceneCount - 1);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc == 2 && std::strcmp(argv[1], "--child") == 0) return Child();

    int runs = 10;
    bool cold = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--cold") == 0) {
            cold = true;
        } else {
            std::fprintf(stderr, "usage: scene_change_bench [--runs N] [--cold] | --child\n");
            return 2;
        }
    }
    if (cold) setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    const std::string self = SelfPath();

    // The first run warms the file cache (and the shader cache) and is not counted.
    std::vector<Change> changes;
    std::fprintf(stderr, "scene_change_bench: warming run\n");
    if (!RunChild(self, &changes)) {
        std::fprintf(stderr, "scene_change_bench: the run failed\n");
        return 1;
    }
    // runs[scene change][field] over the runs.
    std::vector<std::vector<std::vector<double>>> values(kSceneCount - 1, std::vector<std::vector<double>>(kFields));
    for (int r = 0; r < runs; ++r) {
        std::fprintf(stderr, "scene_change_bench: run %d of %d\n", r + 1, runs);
        if (!RunChild(self, &changes)) {
            std::fprintf(stderr, "scene_change_bench: run %d failed\n", r + 1);
            return 1;
        }
        for (int s = 0; s < kSceneCount - 1; ++s)
            for (int i = 0; i < kFields; ++i) values[s][i].push_back(*Field(changes[s], i));
    }

    std::printf("scene changes, each in a fresh process after the scenes before it (shader cache %s),\n"
                "median of %d runs, ms; the Init's split in CPU time of the main thread\n",
                cold ? "off" : "warm", runs);
    std::printf("%-10s %7s %7s %7s | %6s %6s %8s %8s %5s %6s %6s | %6s %7s %9s\n", "scene", "first", "after", "extra",
                "Init", "CPU", "TexImage", "mipmaps", "GL", "ours", "reads", "run+", "release", "faults");
    Change sum;
    auto row = [](const char* name, const Change& m) {
        std::printf("%-10s %7.2f %7.2f %7.2f | %6.2f %6.2f %8.2f %8.2f %5.2f %6.2f %6.2f | %6.2f %7.2f %4.0f/%-4.0f\n",
                    name, m.first, m.after, m.first - m.after, m.init, m.initCpu, m.texImage, m.mipmaps, m.otherGl,
                    m.ours, m.reads, m.firstRun - m.afterRun, m.release, m.oursFaults, m.glFaults);
    };
    for (int s = 0; s < kSceneCount - 1; ++s) {
        Change m;
        for (int i = 0; i < kFields; ++i) {
            *Field(m, i) = Median(values[s][i]);
            *Field(sum, i) += *Field(m, i);
        }
        row(kScenes[s + 1].name, m);
    }
    row("sum", sum);
    const double uploads = sum.texImage + sum.mipmaps;
    std::printf("\nfirst frames over the frames after them: %.1f ms, of which the Inits %.1f ms (%.1f ms CPU) and the\n"
                "first Runs over the next ones %.1f ms (OpenGL meeting each scene's state)\n",
                sum.first - sum.after, sum.init, sum.initCpu, sum.firstRun - sum.afterRun);
    std::printf("in the Inits: the uploads (glTexImage2D and gluBuild2DMipmaps) %.1f ms, the other texture calls\n"
                "%.1f ms, ours %.1f ms = %.2f of the uploads (the archive's reads %.1f ms of it)\n",
                uploads, sum.otherGl, sum.ours, uploads > 0 ? sum.ours / uploads : 0.0, sum.reads);
    std::printf("(extra: first - after; Init: wall time, CPU: its CPU time, split into TexImage, mipmaps, GL (the\n"
                "other texture calls) and ours; run+: the first Run over the next one; faults: page faults in\n"
                "ours / in the GL and GLU calls)\n");
    return 0;
}
