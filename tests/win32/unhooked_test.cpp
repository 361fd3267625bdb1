// A process in which no test control has run, as in the program: no hook is
// set and nothing is recorded, until a test asks.
#include <windows.h>
#include <win32/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Unhooked, NothingIsRecordedUntilATestAsks)
{
    EXPECT_FALSE(win32test::HooksSet());
    // A window's life, a title, a priority, the clock and a message box.
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = "Unhooked";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND window = CreateWindowExA(0, "Unhooked", "first", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(SetWindowTextA(window, "second"));
    EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS));
    GetTickCount();
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(window, "shown, not recorded", "Error", MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: shown, not recorded\n");
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassA("Unhooked", GetModuleHandleA(nullptr)));
    EXPECT_FALSE(win32test::HooksSet());

    EXPECT_TRUE(win32test::CallLog().empty());
    EXPECT_TRUE(win32test::MessageBoxes().empty());
    EXPECT_TRUE(win32test::Titles().empty());

    win32test::RecordCalls();
    EXPECT_TRUE(win32test::HooksSet());
    GetTickCount();
    EXPECT_EQ(win32test::CallLog(), std::vector<std::string>{"GetTickCount"});
}

}  // namespace
