// The program on a real X server (Xvfb, started here on a free display):
// however its window goes, the program ends as a closed window ends it,
// with exit code 0 and no X error.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string FindInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// A child process; killed if still running when it goes.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Runs `argv` in `dir` with `env` added, stdout and stderr into `output`;
    // `keepFd` stays open in the child.
    bool Start(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
               const std::string& output, int keepFd = -1)
    {
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            for (int fd = 3; fd < 256; ++fd)
                if (fd != keepFd) close(fd);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        return true;
    }
    // The exit status, or -1 if it still runs after `timeout`.
    int Wait(std::chrono::seconds timeout)
    {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

// The mapped top-level window with this name, or 0. A window listed by the
// query may be gone by the time its name is asked for (the program makes and
// drops windows while it starts): such errors are ignored.
::Window FindWindow(Display* display, const char* name)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    XSync(display, False);
    auto previous = XSetErrorHandler(IgnoreXErrors);
    struct Restore {
        Display* display;
        int (*handler)(Display*, XErrorEvent*);
        ~Restore()
        {
            XSync(display, False);
            XSetErrorHandler(handler);
        }
    } restore{display, previous};
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* title = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &title) && title != nullptr) {
            if (std::string(title) == name && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(title);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

void DestroyFromOutside(Display* display, ::Window window)
{
    XDestroyWindow(display, window);
    XSync(display, False);
}

// What a window manager sends when the user closes the window.
void CloseAsAWindowManagerDoes(Display* display, ::Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

struct EndCase {
    std::string name;
    std::function<void(Display*, ::Window)> end;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ProgramOnX11 : public ::testing::TestWithParam<EndCase> {
protected:
    void SetUp() override
    {
        const std::string xvfb = FindInPath("Xvfb");
        if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb): no X server to run on";
        // Xvfb picks a free display and writes its number to the pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_TRUE(server_.Start({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x600x24",
                                   "-nolisten", "tcp"},
                                  "", {}, log_ + ".xvfb", fds[1]));
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << ReadFile(log_ + ".xvfb");
        display_ = ":" + number;
        x_ = XOpenDisplay(display_.c_str());
        ASSERT_NE(x_, nullptr) << display_;
    }
    void TearDown() override
    {
        if (x_ != nullptr) XCloseDisplay(x_);
    }

    Child server_;
    std::string display_;
    Display* x_ = nullptr;
    const std::string log_ = ::testing::TempDir() + "program_x11_" + std::to_string(getpid());
};

TEST_P(ProgramOnX11, EndsAsAClosedWindowDoes)
{
    const std::string program = MO_PROGRAM;
    const std::string dir = program.substr(0, program.rfind('/'));
    const std::string output = log_ + ".out";
    Child show;
    ASSERT_TRUE(show.Start({program}, dir,
                           {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "LP_NUM_THREADS=2"},
                           output));
    ::Window window = 0;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (window == 0 && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window = FindWindow(x_, "Marble Orchestra");
    }
    ASSERT_NE(window, 0u) << "no window appeared\n" << ReadFile(output);
    // Let it draw a few frames first.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // No window manager runs here: the virtual display is a window over the
    // whole 800 x 600 screen all the same.
    XWindowAttributes attributes{};
    int left = -1, top = -1;
    ::Window child = 0;
    ASSERT_NE(XGetWindowAttributes(x_, window, &attributes), 0);
    XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &left, &top, &child);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(attributes.width, 800);
    EXPECT_EQ(attributes.height, 600);
    GetParam().end(x_, window);
    const int status = show.Wait(std::chrono::seconds(60));
    const std::string text = ReadFile(output);
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(text.find("X Error"), std::string::npos) << text;
    EXPECT_EQ(text.find("X error"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramOnX11,
                         ::testing::Values(EndCase{"ClosedByTheWindowManager", &CloseAsAWindowManagerDoes},
                                           EndCase{"DestroyedFromOutside", &DestroyFromOutside}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

}  // namespace
