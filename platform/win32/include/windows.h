#pragma once
// The subset of user32, gdi32, kernel32 and WGL that the show uses, declared
// by us and implemented over SDL2 (platform/win32/src). Names, arguments and
// results follow the calls the program is written against; only what the
// program uses is here. What each call does on this layer is written beside
// it; what holds for all of them is here.
//
// Display. The first call that needs SDL (creating a window, pumping
// messages) opens the display SDL chooses (X11 or Wayland), or the driver
// that SDL_VIDEODRIVER names. When none opens, or SDL falls back to its
// invisible offscreen or dummy driver without being asked to, the call fails
// and stderr says why: a show nobody can see is a failure. The headless run
// and the tests ask for the offscreen driver.
//
// Threads. The thread that opened the display is the main thread, and every
// SDL video call stays on it. Other threads may call SetWindowTextA,
// PostMessageA and GetTickCount; PeekMessageA, CreateWindowExA, SwapBuffers,
// wglCreateContext, wglMakeCurrent and wglDeleteContext fail off it.
//
// Handles are small numbers handed out once and never reused, so a stale or
// foreign handle makes a call fail without a side effect.
//
// Messages. Those that Windows sends during a call (CreateWindowExA,
// ShowWindow, DestroyWindow, SetFocus, DefWindowProcA) go to the window
// procedure during the call here too. Those that come from the display are
// queued, first in first out, and taken by PeekMessageA:
//   shown or focus gained       WM_ACTIVATE WA_ACTIVE (high word: minimised)
//   focus lost                  WM_ACTIVATE WA_INACTIVE (high word: minimised)
//   minimised                   WM_ACTIVATE WA_INACTIVE, high word 1; WM_SIZE
//                               SIZE_MINIMIZED 0 x 0
//   restored                    WM_ACTIVATE WA_ACTIVE; WM_SIZE SIZE_RESTORED
//                               with the client size
//   resized by the user         WM_SIZE with the new size, on a change only
//                               (never for a virtual display)
//   moved                       WM_MOVE with the client position (never for a
//                               virtual display)
//   close button, Alt+F4 by the window manager, or the window destroyed from
//   outside (X11)               WM_CLOSE
//   SIGINT, SIGTERM             WM_CLOSE to every window
//   a key down or up            WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN /
//                               WM_SYSKEYUP while Alt is held; lParam: repeat
//                               count 1, scan code in bits 16-23, bit 29 Alt,
//                               bit 30 previous state, bit 31 released
// Keys with a virtual key: A-Z, 0-9, F1-F12, Escape, both Enter keys, Space,
// Backspace, Tab, the arrows, Alt, Shift and Ctrl (left and right alike).
// Letters and digits go by their position on layouts without Latin letters.
// Other keys make no message.
//
// Virtual display. ChangeDisplaySettingsA leaves the monitor alone: a popup
// window created while a mode is set is a borderless desktop-fullscreen
// window whose GL context draws into an offscreen framebuffer of the mode's
// size; SwapBuffers scales that onto the window with its aspect kept (black
// bars). GetClientRect, GetSystemMetrics and the first viewport all say the
// mode's size. It works the same on X11, Wayland and the offscreen driver.
//
// Headless run (MO_HEADLESS=1, see headless/run.h): the offscreen driver
// unless SDL_VIDEODRIVER names another, so MessageBoxA shows no dialog;
// GetTickCount reads the frame clock; SwapBuffers ends a frame, and shows a
// virtual display's frame nowhere; swaps never wait for the vertical sync.
//
// Tests (win32/testing.h in the library win32_testing, which the program
// does not link):
// while a test records, every call below is written to the call log by its
// name, and a call whose failure a test injects returns its failure result
// without a side effect. "Cannot fail" marks the calls that ignore an
// injected failure. With no test hook set a call pays one flag check.
#include <cstdint>

#ifndef WINAPI
#define WINAPI
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef APIENTRY
#define APIENTRY
#endif

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int INT;
typedef short SHORT;
typedef WORD ATOM;
typedef char CHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef void* HANDLE;

// Handles are opaque; the layer hands out small numbers, never addresses, so a
// stale handle can be told from a live one.
struct HWND__;
struct HDC__;
struct HGLRC__;
struct HINSTANCE__;
struct HICON__;
struct HCURSOR__;
struct HBRUSH__;
struct HMENU__;
typedef HWND__* HWND;
typedef HDC__* HDC;
typedef HGLRC__* HGLRC;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef HICON__* HICON;
typedef HCURSOR__* HCURSOR;
typedef HBRUSH__* HBRUSH;
typedef HMENU__* HMENU;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(WINAPI* PROC)();

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT POINTL;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// What WM_NCCREATE and WM_CREATE receive in lParam.
struct CREATESTRUCTA {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// Display-mode record; dmSize is 148 for this layout.
struct DEVMODEA {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    POINTL dmPosition;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
};
static_assert(sizeof(DEVMODEA) == 148, "DEVMODEA is 148 bytes");

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "PIXELFORMATDESCRIPTOR is 40 bytes");

#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
#define MAKELONG(a, b) ((LONG)(((WORD)(((uintptr_t)(a)) & 0xffff)) | ((DWORD)((WORD)(((uintptr_t)(b)) & 0xffff))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEINTRESOURCEA(i) ((LPSTR)((uintptr_t)((WORD)(i))))

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_VISIBLE 0x10000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_APPWINDOW 0x00040000L

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_OWNDC 0x0020

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCOMMAND 0x0112

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

#define SC_CLOSE 0xF060
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDC_ARROW MAKEINTRESOURCEA(32512)

#define MB_OK 0x00000000L
#define IDOK 1

// Display modes.
#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFREQUENCY 0x00400000L
#define CDS_FULLSCREEN 0x00000004
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define ENUM_CURRENT_SETTINGS ((DWORD)-1)

// Pixel formats.
#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0

// Process priority.
#define NORMAL_PRIORITY_CLASS 0x00000020
#define HIGH_PRIORITY_CLASS 0x00000080

// Virtual keys.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_F1 0x70
#define VK_F4 0x73

// ---- Messages ----

// Takes at most one message and never blocks. First applies the titles set
// from other threads and turns the pending display events into queued
// messages (see above); then takes the first queued message for `window`
// (NULL: any; (HWND)-1: thread messages only) whose number lies in
// [filterMin, filterMax] (0, 0: any). PM_REMOVE removes it and updates the key
// state that GetKeyState reports. FALSE when none is queued, off the main
// thread, or when no display opens. A test's peek hook runs first.
BOOL WINAPI PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg);
// TRUE for the key messages, FALSE for others. No WM_CHAR is made.
BOOL WINAPI TranslateMessage(const MSG* msg);
// Calls the procedure of the message's window and returns its result; 0 for
// a thread message or a dead window.
LRESULT WINAPI DispatchMessageA(const MSG* msg);
// WM_NCCREATE: TRUE. WM_CLOSE: DestroyWindow. WM_SYSCOMMAND SC_CLOSE: sends
// WM_CLOSE. WM_SYSKEYDOWN F4 with Alt: sends WM_SYSCOMMAND SC_CLOSE. Any other
// message: 0, nothing done.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message, from any thread (NULL window: a thread message), timed
// with the current GetTickCount. FALSE for a dead window.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Window classes and windows ----

// Needs a procedure and a non-empty name (not an atom); names compare without
// case, and a name already registered fails. Returns the class atom (from
// 0xC000 on). Only the procedure and the style are kept.
ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass);
// By name or atom. Fails while a window of the class exists.
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
// Main thread only; opens the display on first use. A popup created while a
// display mode is set shows the virtual display (see above). Any other window
// gets the given rectangle less the frame of AdjustWindowRectEx as its client
// area: a caption makes a decorated window, WS_THICKFRAME a resizable one, no
// caption a borderless one. Sends in order: WM_NCCREATE (FALSE: WM_NCDESTROY
// and no window), WM_CREATE (-1: WM_DESTROY, WM_NCDESTROY and no window),
// WM_SIZE with the client size, WM_MOVE, and with WS_VISIBLE WM_SHOWWINDOW
// and the activation of ShowWindow. NULL when the class is unknown, the
// parent dead, the display cannot open, or SDL makes no window (stderr says
// why).
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY and WM_NCDESTROY; then the window is gone, its queued
// messages dropped and a context current on its DC released. Fails for a
// dead window or one being destroyed.
BOOL WINAPI DestroyWindow(HWND window);
// SW_HIDE hides the window (WM_SHOWWINDOW FALSE) and takes the activation and
// the focus from it. Any other command shows it (WM_SHOWWINDOW TRUE when it
// was hidden) and activates it: WM_ACTIVATE to the window losing and to the
// window gaining the activation, then WM_KILLFOCUS and WM_SETFOCUS. Returns
// whether the window was visible.
BOOL WINAPI ShowWindow(HWND window, int command);
// Raises a visible window and activates it as ShowWindow does.
BOOL WINAPI SetForegroundWindow(HWND window);
// Activates the window when it is not the active one, else gives it the
// focus; NULL takes the focus away. Returns the window that had the focus.
HWND WINAPI SetFocus(HWND window);
// Grows the client rectangle by the frame: a sizing border of 8, else a
// dialog border of 3 with a caption, else 1 with WS_BORDER; a caption of 23
// and a menu bar of 20 on top. A plain WS_POPUP has no frame.
BOOL WINAPI AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
// {0, 0, width, height}: the mode's size for a virtual display, 0 x 0 while
// minimised, else the real client size.
BOOL WINAPI GetClientRect(HWND window, RECT* rect);
// Adds the window's position on the desktop; a virtual display is at 0, 0.
BOOL WINAPI ClientToScreen(HWND window, POINT* point);
// From any thread: the main thread shows the title at once; another thread's
// title is kept and shown by the main thread's next PeekMessageA. FALSE for a
// dead window. Recorded: the text (win32test::Titles).
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);

// ---- Display ----

// A mode (dmSize 148; width and height fields set; 16, 24 or 32 bits, 32 when
// not given; 1..4096 pixels a side) starts the virtual display for windows
// created from now on; the monitor is not touched and the flags are ignored.
// NULL ends it. DISP_CHANGE_BADMODE for a mode outside these bounds.
LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);
// Device NULL only. ENUM_CURRENT_SETTINGS gives the virtual display's mode
// while one is set; else ENUM_CURRENT_SETTINGS and index 0 give the desktop
// mode (32 bits, 60 Hz), the only mode listed.
BOOL WINAPI EnumDisplaySettingsA(LPCSTR device, DWORD modeIndex, DEVMODEA* mode);
// SM_CXSCREEN, SM_CYSCREEN: the virtual display's size while one is set,
// else the desktop's. Any other index: 0.
int WINAPI GetSystemMetrics(int index);

// ---- Resources, input and message boxes ----

// A fixed handle for any name; nothing is loaded. NULL for a NULL name.
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
// The display counter: the cursor shows over the layer's windows while it is
// 0 or more. Returns the new count. Cannot fail.
int WINAPI ShowCursor(BOOL show);
// From the key messages taken off the queue: bit 15 while down, bit 0
// toggled by each press. A key held when the program started reads as up.
SHORT WINAPI GetKeyState(int virtualKey);
// Writes one line "CAPTION: text" to stderr (caption NULL: "Error"; line
// breaks become spaces), then shows a blocking dialog where a display can
// show one: not on the offscreen or dummy driver, not without DISPLAY or
// WAYLAND_DISPLAY, not off the main thread, not once a test control was
// used. Returns IDOK. A headless run never blocks here. Recorded: caption,
// text and type (win32test::MessageBoxes).
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- gdi32 ----

// One device context per window, the same every time.
HDC WINAPI GetDC(HWND window);
// 1 when the DC is the window's, else 0. The DC stays valid.
int WINAPI ReleaseDC(HWND window, HDC dc);
// One format, 1: RGBA 8 bits a channel, depth 24, double-buffered. 0 unless
// the descriptor is 40 bytes, version 1, asks for drawing to a window with
// OpenGL in RGBA, with 16, 24 or 32 colour bits.
int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
// Format 1 only.
BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
// Main thread, and the DC of the current context only. A virtual display's
// frame is scaled onto the window (aspect kept, black bars, linear filter;
// the GL state is left as it was); other windows swap as they are. Waits for
// the vertical sync where the driver does. Headless: ends the frame instead
// (captures, frame log, the frame clock's step, the sound mixed up to it; see
// headless/run.h) and shows a virtual display's frame nowhere.
BOOL WINAPI SwapBuffers(HDC dc);

// ---- kernel32 ----

// NULL: the program's instance handle. Any module name: NULL.
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
// The current-process pseudo handle. Cannot fail.
HANDLE WINAPI GetCurrentProcess();
// The current process only, and a known class (idle, below normal, normal,
// above normal, high, realtime): the class is kept, the real priority is not
// changed. Recorded in the call log as "SetPriorityClass(<class>)".
BOOL WINAPI SetPriorityClass(HANDLE process, DWORD priorityClass);
// Milliseconds of the monotonic clock, wrapping after 49.7 days; from any
// thread. Headless: kTickBase plus the frame clock, which moves only at
// SwapBuffers. A test may set the count by hand. Cannot fail.
DWORD WINAPI GetTickCount();

// ---- WGL ----

// Main thread; a DC with a pixel format. A compatibility-profile context
// (immediate mode; never a core profile), not made current: the current one
// stays. Swaps wait for the vertical sync (headless: never). For a virtual
// display it makes the offscreen framebuffer of the mode's size; without
// framebuffer objects it draws at the window's size (stderr says so).
HGLRC WINAPI wglCreateContext(HDC dc);
// NULL context: none is current (TRUE). Otherwise main thread, a DC with a
// pixel format; binds the virtual display's framebuffer, and on the
// context's first use sets the viewport to the mode's size.
BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC context);
// Main thread. A current context is released first.
BOOL WINAPI wglDeleteContext(HGLRC context);
// With a current context only: a gl* name resolves to the driver's entry
// point (NULL when it has none); wgl* and other names give NULL.
PROC WINAPI wglGetProcAddress(LPCSTR name);
// The DC of the current context; NULL when none is current.
HDC WINAPI wglGetCurrentDC();
// NULL when none is current. Cannot fail.
HGLRC WINAPI wglGetCurrentContext();

// The program's entry point. The layer's main() enters the program's folder
// (files are found beside it), calls it with the command line after the
// program's name (arguments with blanks quoted) and shuts SDL down when it
// returns.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
