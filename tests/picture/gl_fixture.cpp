/*
 * Creates one demo-kernel window and its OpenGL context per test process through a global gtest
 * environment, and deletes it at teardown. GlTest::SetUp resets the state each test relies on, and
 * the static helpers read textures, the window and file paths back for checks.
 */
#include "gl_fixture.h"

#include <unistd.h>

#include "zel_demokernel.h"

namespace {

class GlEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        kernel = new zel_cDemoKernel;
        // The result is stored so that each test fails in its SetUp, not later on calls made
        // without a context.
        created = kernel->Create("t", 640, 480, -1, -1, 32);
    }
    void TearDown() override
    {
        delete kernel;
        kernel = nullptr;
    }
    zel_cDemoKernel* kernel = nullptr;
    bool created = false;
};

// gtest takes ownership of the environment; the pointer is kept to reach the kernel and the
// created flag.
GlEnvironment* const g_environment =
    static_cast<GlEnvironment*>(::testing::AddGlobalTestEnvironment(new GlEnvironment));

}  // namespace

void GlTest::SetUp()
{
    ASSERT_TRUE(g_environment->created) << "no OpenGL context from the kernel";
    // The kernel's defaults, as a scene finds them.
    glViewport(0, 0, 640, 480);
    g_environment->kernel->SetPerspective();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(1, 1, 1, 1);
    // Clears every pending error, so a test that checks glGetError sees only its own.
    while (glGetError() != GL_NO_ERROR) {
    }
}

GLint GlTest::BoundTexture()
{
    // Stays -1 if nothing is bound or the query writes nothing.
    GLint name = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

GLint GlTest::LevelParameter(GLenum what)
{
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, what, &value);
    return value;
}

std::vector<unsigned char> GlTest::Level0Rgba()
{
    const GLint w = LevelParameter(GL_TEXTURE_WIDTH);
    const GLint h = LevelParameter(GL_TEXTURE_HEIGHT);
    std::vector<unsigned char> out(size_t(w) * h * 4);
    // An alignment of 1 packs the rows tightly, matching the w times h times 4 buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!out.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

std::vector<unsigned char> GlTest::WindowPixel(int x, int y)
{
    std::vector<unsigned char> out(4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

std::string GlTest::TempPath(const std::string& name)
{
    // The process id keeps test processes that run at the same time from sharing a file.
    return ::testing::TempDir() + "picture_gl_" + std::to_string(getpid()) + "_" + name;
}
