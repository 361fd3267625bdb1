// Create when the extension loader reports a missing WGL entry point. This
// program links its own loader, which always reports one.
#include <gtest/gtest.h>

#include <cstdint>

#include <win32/testing.h>

#include "zel_glext.h"
#include "zel_kernel.h"

std::int32_t glext_Initialize() { return 1; }

namespace {

class RenderCounter : public zel_cKernel {
public:
    int renders = 0;
    void Render() override
    {
        ++renders;
        zel_cKernel::Render();
    }
};

TEST(LoaderFailure, CreateFailsWithTheWindowAndContextStanding)
{
    win32test::Reset();
    {
        RenderCounter kernel;
        EXPECT_FALSE(kernel.Create("t", 640, 480, -1, -1, 32));
        // No message of the kernel's: the caller reports it.
        EXPECT_TRUE(win32test::MessageBoxes().empty());
        EXPECT_TRUE(kernel.Created);
        EXPECT_NE(kernel.Window, nullptr);
        EXPECT_NE(kernel.RenderContext, nullptr);
        EXPECT_NE(wglGetCurrentDC(), nullptr);
        EXPECT_TRUE(kernel.Update());
        EXPECT_EQ(kernel.renders, 1);

        kernel.DestroyDisplayWindow();
        EXPECT_FALSE(kernel.Created);
        EXPECT_EQ(win32test::WindowCount(), 0u);
        EXPECT_EQ(win32test::ContextCount(), 0u);
        EXPECT_FALSE(win32test::IsClassRegistered("zel_cKernel"));
        int width = 0, height = 0;
        EXPECT_FALSE(win32test::VirtualDisplay(&width, &height));
        EXPECT_FALSE(kernel.Update());
    }
    // The destructor alone tears down as well.
    {
        zel_cKernel kernel;
        EXPECT_FALSE(kernel.Create("t", 640, 480, -1, -1, 32));
    }
    EXPECT_EQ(win32test::WindowCount(), 0u);
    EXPECT_EQ(win32test::ContextCount(), 0u);
    EXPECT_TRUE(win32test::MessageBoxes().empty());
    win32test::Reset();
}

}  // namespace
