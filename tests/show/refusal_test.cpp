// The real program refusing to start: a setting that is present but invalid,
// and a Data.bin that is not a regular file. Each case must end with one
// message and exit code 1 within a deadline; a program still running then is
// killed and the case fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "program_copy.h"

// The test process's own environment, which RunProgram filters and passes to the program through
// execve instead of letting the program inherit it.
extern char** environ;

namespace {

// Used both as RunProgram's wait before the kill and in ExpectRefused's failure text, so the two
// always agree.
constexpr int kDeadlineSeconds = 30;

// Result of one run: exitCode stays -1 unless the program exited normally, and signaled is kept
// false for the test's own deadline kill, so a hang shows only as timedOut.
struct Outcome {
    bool timedOut = false;
    bool signaled = false;
    int exitCode = -1;
    std::string stderrText;
};

// Runs `program` from `folder` with this process's environment less any
// display, video driver and MO_* setting, plus `settings` (NAME=value each),
// sound to SDL's dummy driver; stdout dropped, stderr kept.
Outcome RunProgram(const std::string& program, const std::string& folder, const std::vector<std::string>& settings)
{
    // Filtered copy of this environment: any display, video or audio driver and every MO_ name set
    // around the test are dropped, so only the case's settings reach the program.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // A name runs up to the first '='; an entry without one is taken whole, because substr
        // with npos keeps the rest.
        const std::string name = entry.substr(0, entry.find('='));
        // rfind with position 0 only matches at the start, so this is a prefix test for MO_.
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "SDL_VIDEODRIVER" ||
            name == "SDL_AUDIODRIVER" || name.rfind("MO_", 0) == 0)
            continue;
        environment.push_back(entry);
    }
    // Sound always goes to SDL's dummy driver; the case's settings follow it.
    environment.push_back("SDL_AUDIODRIVER=dummy");
    environment.insert(environment.end(), settings.begin(), settings.end());
    // envp points into the strings of environment, which stays alive in this scope until execve
    // has copied them; &entry[0] gives the non-const char* that execve takes.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(&entry[0]);
    envp.push_back(nullptr);

    // mkstemp needs a writable template and replaces the X's in place, so errors then holds the
    // real name read back below.
    char errors[] = "/tmp/mo_refusal_XXXXXX";
    const int errorFd = mkstemp(errors);
    if (errorFd < 0) throw std::runtime_error("no temporary file");
    Outcome out;
    const pid_t pid = fork();
    // Child: stdin and stdout go to /dev/null and stderr to the temporary file; 126 and 127 mark a
    // failed chdir or execve, so they can't be mistaken for the expected exit code 1.
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(errorFd, 2);
        if (chdir(folder.c_str()) != 0) _exit(126);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    // The parent's copy is closed whether or not fork worked; the child keeps its own descriptor
    // for stderr.
    close(errorFd);
    if (pid < 0) throw std::runtime_error("cannot fork");
    // Polls every 10 ms with WNOHANG, so a blocked program can't hang the test past the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            out.timedOut = true;
            // The kill is followed by a blocking waitpid, which reaps the child so it leaves no
            // zombie and status is always filled in.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) out.exitCode = WEXITSTATUS(status);
    out.signaled = WIFSIGNALED(status) && !out.timedOut;
    // Read by name only after the child has ended, so the whole stderr is there.
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    out.stderrText = text.str();
    std::remove(errors);
    return out;
}

// stderr must equal the message exactly: any second line, a warning included, fails the case.
void ExpectRefused(const Outcome& out, const std::string& message)
{
    EXPECT_FALSE(out.timedOut) << "still running after " << kDeadlineSeconds << " s";
    EXPECT_FALSE(out.signaled);
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(out.stderrText, message);
}

// A folder of its own in the build tree, removed with what it holds.
class Folder {
public:
    // The folder sits under the working folder and is named with the pid; leftovers under that
    // name are removed before it is made again.
    explicit Folder(const std::string& name)
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr) throw std::runtime_error("no working folder");
        path_ = std::string(cwd) + "/" + name + "_" + std::to_string(getpid());
        Remove();
        mkdir(path_.c_str(), 0755);
    }
    ~Folder() { Remove(); }
    const std::string& path() const { return path_; }

private:
    // The error_code overload never throws, so removing a missing folder, as on the first
    // construction, is fine.
    void Remove()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string path_;
};

// ---- Settings ---------------------------------------------------------------

struct BadSetting {
    // Also the test's name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    std::vector<std::string> settings;
    const char* message;  // after "marble-orchestra: "
};

// Lets GoogleTest print the case by its name instead of its bytes.
void PrintTo(const BadSetting& c, std::ostream* os) { *os << c.name; }

class ProgramWithBadSetting : public ::testing::TestWithParam<BadSetting> {};

TEST_P(ProgramWithBadSetting, SaysWhichAndWhatItTakesAndExitsWithOne)
{
    const BadSetting& c = GetParam();
    // Started from "/", so nothing is found relative to the test's working folder.
    const Outcome out = RunProgram(MO_PROGRAM, "/", c.settings);
    ExpectRefused(out, std::string("marble-orchestra: ") + c.message + "\n");
}

// The overflow value is 2^64 + 17 (18446744073709551616 + 17): a parse that wrapped around would
// read it as the valid 17. 2147483648 is one past the largest allowed MO_CAPTURE_AT value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramWithBadSetting,
    ::testing::Values(
        BadSetting{"headless_yes", {"MO_HEADLESS=yes"},
                   "MO_HEADLESS must be 1 (the headless run) or 0 (a window), not \"yes\""},
        BadSetting{"headless_2", {"MO_HEADLESS=2"}, "MO_HEADLESS must be 1 (the headless run) or 0 (a window), not \"2\""},
        BadSetting{"headless_padded", {"MO_HEADLESS=1 "},
                   "MO_HEADLESS must be 1 (the headless run) or 0 (a window), not \"1 \""},
        // The step from the issue: it used to drop the headless run and then
        // complain about the display.
        BadSetting{"frame_ms_too_long", {"MO_HEADLESS=1", "MO_FRAME_MS=2000"}, "MO_FRAME_MS must be a whole number of ms from 1 to 1000, not \"2000\""},
        BadSetting{"frame_ms_zero", {"MO_HEADLESS=1", "MO_FRAME_MS=0"}, "MO_FRAME_MS must be a whole number of ms from 1 to 1000, not \"0\""},
        BadSetting{"frame_ms_negative", {"MO_HEADLESS=1", "MO_FRAME_MS=-5"}, "MO_FRAME_MS must be a whole number of ms from 1 to 1000, not \"-5\""},
        BadSetting{"frame_ms_signed", {"MO_HEADLESS=1", "MO_FRAME_MS=+17"}, "MO_FRAME_MS must be a whole number of ms from 1 to 1000, not \"+17\""},
        BadSetting{"frame_ms_unit", {"MO_HEADLESS=1", "MO_FRAME_MS=17ms"}, "MO_FRAME_MS must be a whole number of ms from 1 to 1000, not \"17ms\""},
        BadSetting{"frame_ms_fraction", {"MO_HEADLESS=1", "MO_FRAME_MS=16.7"}, "MO_FRAME_MS must be a whole number of ms from 1 to 1000, not \"16.7\""},
        BadSetting{"frame_ms_overflow", {"MO_HEADLESS=1", "MO_FRAME_MS=18446744073709551633"},
                   "MO_FRAME_MS must be a whole number of ms from 1 to 1000, not \"18446744073709551633\""},
        // Refused whether or not the headless run is asked for: the window
        // is never opened.
        BadSetting{"frame_ms_without_headless", {"MO_FRAME_MS=2000"}, "MO_FRAME_MS must be a whole number of ms from 1 to 1000, not \"2000\""},
        BadSetting{"frame_ms_with_headless_0", {"MO_HEADLESS=0", "MO_FRAME_MS=abc"}, "MO_FRAME_MS must be a whole number of ms from 1 to 1000, not \"abc\""},
        BadSetting{"capture_at_word", {"MO_HEADLESS=1", "MO_CAPTURE_AT=start"}, "MO_CAPTURE_AT must be whole numbers of ms from 0 to 2147483647 separated by commas, not \"start\""},
        BadSetting{"capture_at_empty_item", {"MO_HEADLESS=1", "MO_CAPTURE_AT=1000,,2000"},
                   "MO_CAPTURE_AT must be whole numbers of ms from 0 to 2147483647 separated by commas, not \"1000,,2000\""},
        BadSetting{"capture_at_trailing_comma", {"MO_HEADLESS=1", "MO_CAPTURE_AT=1000,"},
                   "MO_CAPTURE_AT must be whole numbers of ms from 0 to 2147483647 separated by commas, not \"1000,\""},
        BadSetting{"capture_at_spaces", {"MO_HEADLESS=1", "MO_CAPTURE_AT=1000, 2000"},
                   "MO_CAPTURE_AT must be whole numbers of ms from 0 to 2147483647 separated by commas, not \"1000, 2000\""},
        BadSetting{"capture_at_too_late", {"MO_HEADLESS=1", "MO_CAPTURE_AT=2147483648"},
                   "MO_CAPTURE_AT must be whole numbers of ms from 0 to 2147483647 separated by commas, not \"2147483648\""},
        BadSetting{"capture_dir_missing", {"MO_HEADLESS=1", "MO_CAPTURE_DIR=/nonexistent/captures"},
                   "MO_CAPTURE_DIR must be an existing folder the program may write in, not \"/nonexistent/captures\""},
        BadSetting{"capture_dir_a_file", {"MO_HEADLESS=1", "MO_CAPTURE_DIR=/etc/hostname"},
                   "MO_CAPTURE_DIR must be an existing folder the program may write in, not \"/etc/hostname\""},
        BadSetting{"audio_wav_a_folder", {"MO_HEADLESS=1", "MO_AUDIO_WAV=/tmp"},
                   "MO_AUDIO_WAV must be a regular file the program may write, in an existing folder, not \"/tmp\""},
        BadSetting{"audio_wav_no_folder", {"MO_HEADLESS=1", "MO_AUDIO_WAV=/nonexistent/show.wav"},
                   "MO_AUDIO_WAV must be a regular file the program may write, in an existing folder, not \"/nonexistent/show.wav\""},
        BadSetting{"audio_wav_a_device", {"MO_HEADLESS=1", "MO_AUDIO_WAV=/dev/null"},
                   "MO_AUDIO_WAV must be a regular file the program may write, in an existing folder, not \"/dev/null\""},
        BadSetting{"frame_log_a_folder", {"MO_HEADLESS=1", "MO_FRAME_LOG=/tmp"},
                   "MO_FRAME_LOG must be a file the program may write, in an existing folder, not \"/tmp\""},
        BadSetting{"frame_log_no_folder", {"MO_HEADLESS=1", "MO_FRAME_LOG=/nonexistent/frames.log"},
                   "MO_FRAME_LOG must be a file the program may write, in an existing folder, not \"/nonexistent/frames.log\""}),
    [](const ::testing::TestParamInfo<BadSetting>& info) { return std::string(info.param.name); });

// A frame log that is a named pipe nobody reads would block the program's
// open of it forever: it is refused like the table's cases.
TEST(ProgramWithBadFrameLog, APipeNobodyReadsIsRefused)
{
    Folder folder("frame_log_fifo");
    const std::string fifo = folder.path() + "/frames";
    // No reader or writer is ever opened here, so an open of it for writing would wait forever.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const Outcome out = RunProgram(MO_PROGRAM, "/", {"MO_HEADLESS=1", "MO_FRAME_LOG=" + fifo});
    ExpectRefused(out, "marble-orchestra: MO_FRAME_LOG must be a file the program may write, in an existing folder, not \"" +
                           fifo + "\"\n");
}

// ---- Data.bin that is not a regular file ---------------------------------------

const char kDataMessage[] = "ERROR: Can't load demo's data file\n";

// One kind of Data.bin that is not a regular file, made beside the copied program.
struct OddDataBin {
    const char* name;
    // Makes `path` (the Data.bin beside the program); returns a descriptor to
    // hold open while the program runs, or -1.
    std::function<int(const std::string& path)> make;
};

void PrintTo(const OddDataBin& c, std::ostream* os) { *os << c.name; }

class ProgramWithOddDataBin : public ::testing::TestWithParam<OddDataBin> {};

// A copy of the program in a folder of its own beside the odd Data.bin, run
// headless from another folder.
TEST_P(ProgramWithOddDataBin, SaysItCannotLoadItAndExitsWithOne)
{
    const OddDataBin& c = GetParam();
    Folder folder(std::string("odd_data_") + c.name);
    // The copy needs a folder of its own, so that the odd Data.bin is the one beside it.
    const std::string program = showtest::CopyProgramInto(folder.path());
    // Made after the copy, in the same folder, at the path the program looks at.
    const int held = c.make(folder.path() + "/Data.bin");
    // Run from "/" with valid settings, so only the Data.bin can make it refuse.
    const Outcome out = RunProgram(program, "/", {"MO_HEADLESS=1", "MO_FRAME_MS=250"});
    // The held descriptor is closed only after the program has ended, so the silent writer or the
    // listening socket exists for the whole run.
    if (held >= 0) close(held);
    ExpectRefused(out, kDataMessage);
}

// Returns -1: the fifo itself needs nothing held open.
int Fifo(const std::string& path)
{
    if (mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path);
    return -1;
}

// The target need not exist when the link is made; the link is followed only when the program
// opens Data.bin.
int Symlink(const std::string& target, const std::string& path)
{
    if (symlink(target.c_str(), path.c_str()) != 0) throw std::runtime_error("symlink " + path);
    return -1;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramWithOddDataBin,
    ::testing::Values(
        // No writer: a plain open waits for one forever.
        OddDataBin{"fifo", Fifo},
        // A writer that never writes: a read would wait forever.
        OddDataBin{"fifo_with_a_silent_writer",
                   [](const std::string& path) {
                       Fifo(path);
                       // Opened for reading and writing, the fifo gets a writer that stays open
                       // and never writes; O_NONBLOCK keeps this open from waiting.
                       return open(path.c_str(), O_RDWR | O_NONBLOCK);
                   }},
        OddDataBin{"symlink_to_a_fifo",
                   [](const std::string& path) {
                       // The fifo sits beside Data.bin under another name, and Data.bin is an
                       // absolute symlink to it, since the folder path comes from getcwd.
                       Fifo(path + ".fifo");
                       return Symlink(path + ".fifo", path);
                   }},
        OddDataBin{"folder",
                   [](const std::string& path) {
                       // -1: a folder needs nothing held open.
                       mkdir(path.c_str(), 0755);
                       return -1;
                   }},
        // Character devices: endless zeros, endless random bytes, nothing.
        OddDataBin{"device_zero", [](const std::string& path) { return Symlink("/dev/zero", path); }},
        OddDataBin{"device_urandom", [](const std::string& path) { return Symlink("/dev/urandom", path); }},
        OddDataBin{"device_null", [](const std::string& path) { return Symlink("/dev/null", path); }},
        OddDataBin{"socket",
                   [](const std::string& path) {
                       // The checks of s and of the path length come after address is filled,
                       // before either is used.
                       const int s = socket(AF_UNIX, SOCK_STREAM, 0);
                       sockaddr_un address{};
                       address.sun_family = AF_UNIX;
                       // sun_path must take the path and its terminating NUL, so a path of sizeof
                       // sun_path characters or more is refused.
                       if (s < 0 || path.size() >= sizeof address.sun_path) throw std::runtime_error("socket " + path);
                       // Copies path.size() + 1 bytes, the NUL included.
                       std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
                       // bind makes the socket file at the Data.bin path, and listen turns it into
                       // a listening socket.
                       if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                           listen(s, 1) != 0)
                           throw std::runtime_error("bind " + path);
                       // Returned so the test holds it open while the program runs.
                       return s;
                   }}),
    [](const ::testing::TestParamInfo<OddDataBin>& info) { return std::string(info.param.name); });

}  // namespace
