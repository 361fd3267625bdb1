#pragma once
// Test controls of the Windows layer, in the library win32_testing. Tests
// only: the program neither includes this header nor links the library, and
// while no control is in use the layer's calls carry no test work beyond one
// flag check.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace win32test {

// Puts the layer back to its start state: destroys every window and context,
// unregisters every class, ends the virtual display mode, clears the queue,
// the key states, the recorders and the failure injections, and returns
// GetTickCount to the real clock. Then starts recording (RecordCalls).
void Reset();

// Whether the call log and the message box and title recorders record. Off
// until a test turns it on (Reset does); turning it off keeps what they hold.
void RecordCalls(bool on = true);
// Whether any test hook is set: recording, a failure injection, manual ticks
// or a peek hook. While none is, every call passes them at one flag check.
bool HooksSet();

// GetTickCount source. Manual ticks start at the given value and move only
// when a test sets or advances them.
void UseManualTicks(DWORD start);
void SetTicks(DWORD ticks);
void AdvanceTicks(DWORD ms);
void UseRealTicks();

// Failure injection by function name ("ChoosePixelFormat", "wglMakeCurrent",
// ...): the call fails the way the real one reports failure, without side
// effects, until the injection is cleared.
void FailCall(const std::string& functionName, bool fail = true);
void ClearFailures();

// Injected events. Each goes through SDL's event queue and the same mapping
// as a real event, so it arrives as the messages a real one would produce.
void InjectKey(int virtualKey, bool down);
// The key is down from now on, as if held since before the program started:
// GetKeyState reports it at once, with no message.
void HoldKey(int virtualKey);
void InjectMinimize(HWND window);
void InjectRestore(HWND window);
void InjectClose(HWND window);  // close button / Alt+F4
void InjectQuit();              // SIGINT / SIGTERM
void InjectResize(HWND window, int width, int height);  // the user resizes a window
void InjectFocus(HWND window, bool gained);             // focus gained or lost

// Recorders (while recording).
struct MessageBoxRecord {
    std::string caption;
    std::string text;
    UINT type;
};
std::vector<MessageBoxRecord> MessageBoxes();
void ClearMessageBoxes();
std::vector<std::string> Titles();  // every SetWindowTextA text, in call order (the latest 65536)
std::string AppliedTitle(HWND window);  // the title the SDL window shows now

// Every call of the listed functions, by name, in order (SetPriorityClass
// records "SetPriorityClass(32)" with its class), so tests can check the
// order of creation and tear-down. The latest 65536 calls are kept.
std::vector<std::string> CallLog();
void ClearCallLog();
DWORD PriorityClass();

// The desktop that GetSystemMetrics and EnumDisplaySettingsA report while no
// virtual display mode is active (default: SDL's desktop).
void SetDesktopSize(int width, int height);

// Size of the real window that shows a virtual display (default: the
// desktop, fullscreen). Lets a test check scaling with bars.
void SetPresentationSize(int width, int height);

// When on, SwapBuffers of a virtual display keeps a copy of the presented
// window contents (RGBA, top row first) before swapping.
void CapturePresentation(bool on);
std::vector<unsigned char> LastPresentation(int* width, int* height);

// The current SDL window of a handle, for tests that need its real size.
void RealWindowSize(HWND window, int* width, int* height);

// Called at the start of every PeekMessageA (null: none), so that a test can
// act at the top of each turn of a program's main loop.
void SetPeekHook(std::function<void()> hook);

// Layer state, so tests can check what a caller leaves behind.
bool IsWindowAlive(HWND window);
bool IsWindowShown(HWND window);
size_t WindowCount();   // live windows
size_t ContextCount();  // live GL contexts
HGLRC CurrentContext();
bool IsClassRegistered(const std::string& name);
bool VirtualDisplay(int* width, int* height);  // whether one is active, and its size
int CursorCounter();

}  // namespace win32test
