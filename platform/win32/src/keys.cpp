// Keys: one table between SDL's keys and virtual keys, used both ways (events
// in, injected keys out), the key messages and the key state.
#include "layer.h"

namespace win32layer {

namespace {

// `count` virtual keys from `virtualKey` on are the SDL keys from `key` on. A
// virtual key with two SDL keys (Enter, Alt, Shift, Ctrl) is listed twice;
// its first entry is the key it is injected as.
struct KeyRun {
    int virtualKey;
    SDL_Keycode key;
    int count;
};

const KeyRun kKeys[] = {
    {'A', SDLK_a, 26},
    {'0', SDLK_0, 10},
    {VK_F1, SDLK_F1, 12},
    {VK_ESCAPE, SDLK_ESCAPE, 1},
    {VK_RETURN, SDLK_RETURN, 1},
    {VK_RETURN, SDLK_KP_ENTER, 1},
    {VK_SPACE, SDLK_SPACE, 1},
    {VK_BACK, SDLK_BACKSPACE, 1},
    {VK_TAB, SDLK_TAB, 1},
    {VK_LEFT, SDLK_LEFT, 1},
    {VK_UP, SDLK_UP, 1},
    {VK_RIGHT, SDLK_RIGHT, 1},
    {VK_DOWN, SDLK_DOWN, 1},
    {VK_MENU, SDLK_LALT, 1},
    {VK_MENU, SDLK_RALT, 1},
    {VK_SHIFT, SDLK_LSHIFT, 1},
    {VK_SHIFT, SDLK_RSHIFT, 1},
    {VK_CONTROL, SDLK_LCTRL, 1},
    {VK_CONTROL, SDLK_RCTRL, 1},
};

int VirtualKeyOf(SDL_Keycode key)
{
    for (const KeyRun& run : kKeys)
        if (key >= run.key && key < run.key + run.count)
            return run.virtualKey + static_cast<int>(key - run.key);
    return 0;
}

// The key a US layout has at a letter or digit position: on layouts without
// Latin letters the key's position decides.
SDL_Keycode KeyAtPosition(SDL_Scancode scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return SDLK_a + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return SDLK_1 + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return SDLK_0;
    return SDLK_UNKNOWN;
}

int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode)
{
    const int virtualKey = VirtualKeyOf(key);
    return virtualKey != 0 ? virtualKey : VirtualKeyOf(KeyAtPosition(scancode));
}

LPARAM KeyLParam(const SDL_KeyboardEvent& key, bool alt)
{
    LPARAM lParam = 1 | (static_cast<LPARAM>(key.keysym.scancode & 0xFF) << 16);
    if (alt)
        lParam |= LPARAM(1) << 29;
    if (key.type == SDL_KEYUP || key.repeat)
        lParam |= LPARAM(1) << 30;
    if (key.type == SDL_KEYUP)
        lParam |= static_cast<LPARAM>(0x80000000u);
    return lParam;
}

}  // namespace

SDL_Keycode SdlKeyFromVirtual(int virtualKey)
{
    for (const KeyRun& run : kKeys)
        if (virtualKey >= run.virtualKey && virtualKey < run.virtualKey + run.count)
            return run.key + (virtualKey - run.virtualKey);
    return SDLK_UNKNOWN;
}

void TranslateKey(const SDL_KeyboardEvent& key)
{
    State& s = S();
    int virtualKey = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    if (virtualKey == 0)
        return;
    Window* window = WindowOfSdl(key.windowID);
    uintptr_t target = window ? window->id : s.focus;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0 || virtualKey == VK_MENU;
    UINT message;
    if (key.type == SDL_KEYDOWN)
        message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        message = alt ? WM_SYSKEYUP : WM_KEYUP;
    PostToQueue(Hwnd(target), message, static_cast<WPARAM>(virtualKey), KeyLParam(key, alt && virtualKey != VK_MENU));
}

void UpdateKeyState(const MSG& msg)
{
    uint8_t& state = S().keys[msg.wParam & 0xFF];
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        if (!(state & 0x80))
            state ^= 1;
        state |= 0x80;
    } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
        state &= static_cast<uint8_t>(~0x80);
    }
}

}  // namespace win32layer

using namespace win32layer;

SHORT WINAPI GetKeyState(int virtualKey)
{
    if (CallFails("GetKeyState"))
        return 0;
    uint8_t state = S().keys[virtualKey & 0xFF];
    return static_cast<SHORT>((state & 0x80) ? (0xFF80 | (state & 1)) : (state & 1));
}
