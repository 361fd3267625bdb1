// Process entry: hands the command line to WinMain, as Windows does, and
// shuts SDL down when it returns.
#include <windows.h>

#include <unistd.h>

#include "headless/run.h"

#include <climits>
#include <cstdio>
#include <string>

namespace win32layer {
void Shutdown();
}

namespace {

// A program started from a shortcut runs in its own folder: files it opens by
// a relative name are found beside it, whatever the caller's folder.
void EnterProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return;
    path[length] = '\0';
    std::string folder(path);
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return;
    folder.resize(slash == 0 ? 1 : slash);
    if (chdir(folder.c_str()) != 0) std::fprintf(stderr, "win32: cannot enter %s\n", folder.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    // The settings are read from the starting folder; a refused one ends the
    // program before anything else is set up.
    const std::string& refused = headless::EnvironmentError();
    if (!refused.empty()) {
        std::fprintf(stderr, "marble-orchestra: %s\n", refused.c_str());
        return 1;
    }
    EnterProgramFolder();
    // The command line without the program's name.
    static std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        std::string argument = argv[i];
        bool quote = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
        commandLine += quote ? "\"" + argument + "\"" : argument;
    }
    int result = WinMain(GetModuleHandleA(nullptr), nullptr, &commandLine[0], SW_SHOWDEFAULT);
    win32layer::Shutdown();
    return result;
}
