// Process entry: hands the command line to WinMain, as Windows does, and
// shuts SDL down when it returns.
#include <windows.h>

#include <string>

namespace win32layer {
void Shutdown();
}

int main(int argc, char** argv)
{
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
