/*
 * Builds the fixture declared in recorder.h around one static message list. RecordingProc appends
 * every message it gets to the list that Seen() returns, and answers WM_NCCREATE and WM_CREATE
 * from the three globals. SetUp resets the layer, clears the list and puts the globals back to
 * pass-through, then registers "Recorder". Every test therefore starts from the same state, and
 * Create and Drain wrap window creation and emptying the queue.
 */
#include "recorder.h"

LRESULT g_ncCreateResult = TRUE;
LRESULT g_createResult = 0;
bool g_useDefaultNcCreate = true;

std::vector<Received>& Seen()
{
    static std::vector<Received> seen;
    return seen;
}

std::vector<UINT> SeenMessages()
{
    std::vector<UINT> messages;
    for (const Received& r : Seen())
        messages.push_back(r.message);
    return messages;
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Seen().push_back({window, message, wParam, lParam});
    // WM_NCCREATE goes to the default procedure unless a test turns g_useDefaultNcCreate off, so
    // setting g_ncCreateResult alone has no effect.
    if (message == WM_NCCREATE && !g_useDefaultNcCreate)
        return g_ncCreateResult;
    if (message == WM_CREATE)
        return g_createResult;
    return DefWindowProcA(window, message, wParam, lParam);
}

void LayerTest::SetUp()
{
    win32test::Reset();
    Seen().clear();
    g_ncCreateResult = TRUE;
    g_createResult = 0;
    g_useDefaultNcCreate = true;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "Recorder";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
}

void LayerTest::TearDown()
{
    win32test::Reset();
}

HWND LayerTest::Create(DWORD style, int width, int height)
{
    // Every window gets the title "test" and the position (10, 20). The tests' expected WM_MOVE
    // values and titles depend on both.
    return CreateWindowExA(0, "Recorder", "test", style, 10, 20, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

std::vector<MSG> LayerTest::Drain()
{
    std::vector<MSG> messages;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        messages.push_back(msg);
    return messages;
}
