#pragma once
// Windows destroyed from outside the program on X11 (a window manager's
// "destroy", `xdotool windowclose`). Xlib's default error handler ends the
// process on the first request that names such a window; the layer closes
// the window instead, as if the user had. Kept apart from the window code
// because Xlib's names clash with the Windows declarations.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace win32layer {

// Starts watching a new window (nothing happens off X11).
void WatchX11Window(SDL_Window* window, uintptr_t id);
// The window has been destroyed through the layer.
void ForgetX11Window(uintptr_t id);
// The window that an SDL event says is destroyed from outside; 0 otherwise.
uintptr_t X11WindowDestroyedBy(const SDL_Event& event);
// Windows found destroyed from outside since the last call. A window error
// that named none of ours is settled first: each window is asked for, and
// the error is reported on stderr if none of them turns out to be gone.
std::vector<uintptr_t> TakeDestroyedX11Windows();

// True when SDL draws on an X server where no window manager runs (no
// _NET_SUPPORTING_WM_CHECK on the root window), as on a bare Xvfb: nobody
// answers a fullscreen request there.
bool X11WithoutWindowManager();

}  // namespace win32layer
