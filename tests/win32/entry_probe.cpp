// A program on the layer's entry: WinMain gets the command line without the
// program's name; a window left open is cleaned up after WinMain returns.
#include <windows.h>

#include <cstdio>
#include <cstring>

static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    const char* expected = "first \"with space\" last";
    if (instance == nullptr || previous != nullptr || showCommand != SW_SHOWDEFAULT ||
        std::strcmp(commandLine, expected) != 0) {
        std::fprintf(stderr, "unexpected WinMain arguments: [%s]\n", commandLine);
        return 1;
    }
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.lpszClassName = "Probe";
    if (!RegisterClassA(&windowClass))
        return 2;
    HWND window = CreateWindowExA(0, "Probe", "probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                  nullptr, instance, nullptr);
    return window ? 0 : 3;
}
