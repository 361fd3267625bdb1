// The real program as a user starts it: the whole show headless at a coarse
// step, from another working folder; and the ways it refuses to start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Outcome {
    int exitCode = -1;
    bool crashed = false;
    std::string stderrText;
};

// Runs the program from `folder` with the given environment settings
// prepended (env syntax), stderr kept.
Outcome RunProgram(const std::string& program, const std::string& folder, const std::string& environment)
{
    const std::string errors = "/tmp/mo_program_" + std::to_string(getpid()) + ".err";
    const std::string command = "cd '" + folder + "' && env " + environment + " '" + program + "' > /dev/null 2> '" +
                                errors + "'";
    const int status = std::system(command.c_str());
    Outcome out;
    if (WIFEXITED(status)) out.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 128)) out.crashed = true;
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    out.stderrText = text.str();
    std::remove(errors.c_str());
    return out;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

const char kHeadless[] = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy MO_HEADLESS=1";

}  // namespace

TEST(Program, PlaysTheWholeShowHeadlessFromAnyFolderAndExitsWithZero)
{
    const std::string captures = "/tmp/mo_program_captures_" + std::to_string(getpid());
    mkdir(captures.c_str(), 0755);
    const Outcome out = RunProgram(MO_PROGRAM, "/", std::string(kHeadless) + " MO_FRAME_MS=100 MO_CAPTURE_DIR=" + captures +
                                                  " MO_CAPTURE_AT=1000,140000,226900");
    EXPECT_FALSE(out.crashed);
    EXPECT_EQ(out.exitCode, 0);
    // Data.bin was found beside the program; with the music built the show
    // says nothing, without it exactly the music's message.
    const std::string musicMessage = "ERROR: Can't initialize music system\n";
    if (Exists(std::string(MO_CONTENT_DIR) + "/marble_orchestra.oxm"))
        EXPECT_EQ(out.stderrText, "");
    else
        EXPECT_EQ(out.stderrText, musicMessage);
    for (const char* name : {"/frame_001000.png", "/frame_140000.png", "/frame_226900.png"}) {
        EXPECT_TRUE(Exists(captures + name)) << name;
        std::remove((captures + name).c_str());
    }
    rmdir(captures.c_str());
}

TEST(Program, WithoutADisplaySaysSoAndExitsWithOne)
{
    const Outcome out = RunProgram(MO_PROGRAM, "/", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u MO_HEADLESS");
    EXPECT_FALSE(out.crashed);
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_NE(out.stderrText.find("ERROR: Can't create an OpenGL window.\n"), std::string::npos) << out.stderrText;
    EXPECT_NE(out.stderrText.find("DISPLAY"), std::string::npos) << out.stderrText;
}

TEST(Program, WithoutDataBinBesideItSaysSoAndExitsWithOne)
{
    // A copy of the program in a folder of its own, with no Data.bin.
    const std::string folder = "/tmp/mo_program_alone_" + std::to_string(getpid());
    mkdir(folder.c_str(), 0755);
    const std::string copy = folder + "/marble_orchestra";
    {
        std::ifstream in(MO_PROGRAM, std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    chmod(copy.c_str(), 0755);
    // Started from the folder of the real program, which has a Data.bin: the
    // copy still looks beside itself.
    std::string programFolder = MO_PROGRAM;
    programFolder.resize(programFolder.rfind('/'));
    const Outcome out = RunProgram(copy, programFolder, kHeadless);
    EXPECT_FALSE(out.crashed);
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(out.stderrText, "ERROR: Can't load demo's data file\n");
    std::remove(copy.c_str());
    rmdir(folder.c_str());
}
