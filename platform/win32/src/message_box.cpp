// Message boxes: one line on stderr, and a dialog where a display can show one.
#include "layer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace win32layer {

namespace {

bool DisplayCanShowDialog()
{
    if (S().testMode)
        return false;
    const char* driver = S().sdlStarted ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    if (InvisibleDriver(driver))
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland))
        return false;
    // A dialog is a video call: the main thread's only.
    return !S().sdlStarted || OnMainThread();
}

}  // namespace

}  // namespace win32layer

using namespace win32layer;

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    if (CallFails("MessageBoxA"))
        return 0;
    std::string captionText = caption ? caption : "Error";
    std::string bodyText = text ? text : "";
    // Always exactly one line on stderr, whatever the text holds.
    std::string line = captionText + ": " + bodyText;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (Hooked())
        RecordMessageBox(captionText, bodyText, type);
    if (DisplayCanShowDialog()) {
        Window* parent = WindowOf(owner);
        if (!parent)
            parent = WindowOf(ToHandle<HWND__>(S().active));
        SDL_Window* sdlParent = (parent && parent->visible) ? parent->sdl : nullptr;
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, captionText.c_str(), bodyText.c_str(), sdlParent);
    }
    return IDOK;
}
