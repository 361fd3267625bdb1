// The wave and morph scenes called directly on Mesa: each frame moves its
// mesh one step whatever the elapsed time, advances the shared angles by their
// rates times elapsed after drawing, and raises no GL error.
#include <gtest/gtest.h>

#include "meshes.h"
#include "scene_frames.h"
#include "show.h"
#include "toolkit.h"

using namespace showtest;

namespace {

struct SceneCase {
    const char* name;
    bool (*init)(uint32_t, uint32_t);
    bool (*run)(float);
    void (*release)();
    double rates[3];     // of g_rotX, g_rotY, g_rotZ per unit of elapsed
    float* step;         // the deformer value that moves once per frame
    float stepSize;
};

const SceneCase kScenes[] = {
    {"wave", SceneWave_Init, SceneWave_Run, SceneWave_Release, {0.64, 1.28, 1.6}, &g_wavePhase[0], 5.0f},
    {"morph", SceneMorph_Init, SceneMorph_Run, SceneMorph_Release, {1.0, 3.0, 4.5}, &g_morphCycle, 0.001f},
};

}  // namespace

TEST_F(SceneGl, EachFrameStepsTheMeshOnceAndTheAnglesByElapsed)
{
    for (const SceneCase& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        EXPECT_TRUE(scene.init(0, 0));
        g_rotX = 10.0f;
        g_rotY = 20.0f;
        g_rotZ = 30.0f;
        for (float elapsed : {0.0f, 2.5f, 1.0f}) {
            SCOPED_TRACE("elapsed " + std::to_string(elapsed));
            const float before[3] = {g_rotX, g_rotY, g_rotZ};
            const float stepBefore = *scene.step;
            glDisable(GL_DEPTH_TEST);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            EXPECT_TRUE(scene.run(elapsed));
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            const float after[3] = {g_rotX, g_rotY, g_rotZ};
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(after[i], float(double(before[i]) + scene.rates[i] * elapsed)) << "angle " << i;
            EXPECT_FLOAT_EQ(*scene.step, stepBefore + scene.stepSize);
        }
        scene.release();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}
