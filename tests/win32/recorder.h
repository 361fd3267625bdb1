#pragma once
// A window class whose procedure records every message, for the layer's tests.
#include <windows.h>
#include <win32/testing.h>

#include <gtest/gtest.h>

#include <vector>

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages the recording procedure has seen, in order.
std::vector<Received>& Seen();
std::vector<UINT> SeenMessages();
// What the procedure answers to WM_NCCREATE and WM_CREATE (defaults: pass on).
extern LRESULT g_ncCreateResult;
extern LRESULT g_createResult;
extern bool g_useDefaultNcCreate;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Every test starts from a reset layer with the class "Recorder" registered.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window of the class; fullscreen-style popup when popup is true.
    HWND Create(DWORD style = WS_OVERLAPPEDWINDOW, int width = 656, int height = 519);
    // Takes every queued message off the queue.
    std::vector<MSG> Drain();
};
