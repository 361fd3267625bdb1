// startup_bench: how long the program takes from its start (exec) to the end
// of its first frame, on a real X server and headless.
//
//   build/bench/show/startup_bench [--runs N] [--screen WxH] [program]
//
// Starts Xvfb on a free display (a virtual desktop without a window manager,
// --screen its size, default 1920x1080), then runs the program N times
// (default 10) on it as a user would start it (fullscreen, the sound device as
// the machine has it), and N times headless (MO_HEADLESS=1), taking turns. A
// small library loaded into the program (startup_probe) notes the time at the
// end of the first frame, its first buffer swap on the window or the first
// glFinish of the headless run's frame log, and ends the program there. Prints
// the best, the median and the worst of each.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

std::string FindInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::string();
}

// Waits for a child for at most `seconds`; kills it after that. Its status, or
// -1 when it had to be killed.
int WaitFor(pid_t pid, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Xvfb on a free display, for the bench's lifetime.
struct XServer {
    pid_t pid = -1;
    std::string display;

    bool Start(const std::string& screen)
    {
        const std::string xvfb = FindInPath("Xvfb");
        if (xvfb.empty()) {
            std::fprintf(stderr, "startup_bench: Xvfb is not installed (Debian package xvfb)\n");
            return false;
        }
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            const std::string screenArg = screen + "x24";
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screenArg.c_str(), "-nolisten",
                  "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (pid < 0 || number.empty()) {
            std::fprintf(stderr, "startup_bench: Xvfb did not start\n");
            return false;
        }
        display = ":" + number;
        return true;
    }

    ~XServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            WaitFor(pid, 5.0);
        }
    }
};

// One start of the program with the given environment changes; the time to
// the end of its first frame in ms, or a negative value when it did not get
// there.
double StartOnce(const std::string& program, const std::string& probe, const std::vector<std::string>& set,
                 const std::vector<std::string>& unset)
{
    char outTemplate[] = "/tmp/mo_startup_XXXXXX";
    const int outFd = mkstemp(outTemplate);
    if (outFd < 0) return -1.0;
    close(outFd);
    const std::string out = outTemplate;

    const long long start = MonotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& name : unset) unsetenv(name.c_str());
        for (const std::string& assignment : set) putenv(const_cast<char*>(assignment.c_str()));
        setenv("LD_PRELOAD", probe.c_str(), 1);
        setenv("STARTUP_PROBE_T0", std::to_string(start).c_str(), 1);
        setenv("STARTUP_PROBE_OUT", out.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return -1.0;
    WaitFor(pid, 60.0);
    std::ifstream in(out);
    std::string what;
    double ms = -1.0;
    if (!(in >> what >> ms)) ms = -1.0;
    std::remove(out.c_str());
    return ms;
}

void Print(const char* label, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    const double median = n % 2 == 1 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]);
    std::printf("%-34s best %7.1f ms   median %7.1f ms   worst %7.1f ms\n", label, times.front(), median,
                times.back());
}

}  // namespace

int main(int argc, char** argv)
{
    std::string program = MO_PROGRAM;
    std::string screen = "1920x1080";
    int runs = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--screen" && i + 1 < argc) {
            screen = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "usage: startup_bench [--runs N] [--screen WxH] [program]\n");
            return 2;
        } else {
            program = arg;
        }
    }
    const std::string probe = MO_STARTUP_PROBE;

    XServer server;
    if (!server.Start(screen)) return 1;

    const std::vector<std::string> onX = {"DISPLAY=" + server.display};
    const std::vector<std::string> onXUnset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "MO_HEADLESS"};
    const std::vector<std::string> headless = {"MO_HEADLESS=1", "MO_FRAME_LOG=/dev/null", "SDL_AUDIODRIVER=dummy"};
    const std::vector<std::string> headlessUnset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

    // One start of each, not counted: the file cache and the shader cache.
    if (StartOnce(program, probe, onX, onXUnset) < 0 || StartOnce(program, probe, headless, headlessUnset) < 0) {
        std::fprintf(stderr, "startup_bench: the program did not reach its first frame (%s)\n", program.c_str());
        return 1;
    }
    std::vector<double> x, h;
    for (int r = 0; r < runs; ++r) {
        std::fprintf(stderr, "startup_bench: run %d of %d\n", r + 1, runs);
        const double onXMs = StartOnce(program, probe, onX, onXUnset);
        const double headlessMs = StartOnce(program, probe, headless, headlessUnset);
        if (onXMs < 0 || headlessMs < 0) {
            std::fprintf(stderr, "startup_bench: a start did not reach its first frame\n");
            return 1;
        }
        x.push_back(onXMs);
        h.push_back(headlessMs);
    }
    std::printf("exec to the end of the first frame, %d starts each (Xvfb %s, no window manager)\n", runs,
                screen.c_str());
    Print("on the X server (first swap)", x);
    Print("headless (first frame finished)", h);
    return 0;
}
