// One frame of each of the neurons, cubes, machine, greetings and tunnel
// scenes recorded call by call on Mesa and compared with the steps the scene
// is made of: the textures its Init loads and the modes it sets, every state
// change, matrix call and draw of its Run (models recognised by their vertex
// streams), the values it advances, the captions by counter value, and no GL
// error.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "end_scroller.h"
#include "gl_recorder.h"
#include "models.h"
#include "scene_pictures.h"
#include "show.h"
#include "show_harness.h"
#include "toolkit.h"
#include "zel_archive.h"
#include "zel_demokernel.h"
#include "zel_font.h"

using namespace showtest;
using namespace glrec;

namespace {

using Steps = std::vector<Event>;

// The cube of side 2 as the glow shells and the picture cube send it: six
// faces, each corner's texture coordinate before its position.
void DrawExpectedCube()
{
    const float corners[6][4][5] = {
        {{-1, -1, 1, 0, 0}, {1, -1, 1, 1, 0}, {1, 1, 1, 1, 1}, {-1, 1, 1, 0, 1}},
        {{-1, -1, -1, 1, 0}, {-1, 1, -1, 1, 1}, {1, 1, -1, 0, 1}, {1, -1, -1, 0, 0}},
        {{-1, 1, -1, 0, 1}, {-1, 1, 1, 0, 0}, {1, 1, 1, 1, 0}, {1, 1, -1, 1, 1}},
        {{-1, -1, -1, 1, 1}, {1, -1, -1, 0, 1}, {1, -1, 1, 0, 0}, {-1, -1, 1, 1, 0}},
        {{1, -1, -1, 1, 0}, {1, 1, -1, 1, 1}, {1, 1, 1, 0, 1}, {1, -1, 1, 0, 0}},
        {{-1, -1, -1, 0, 0}, {-1, -1, 1, 1, 0}, {-1, 1, 1, 1, 1}, {-1, 1, -1, 0, 1}},
    };
    glBegin(GL_QUADS);
    for (const auto& face : corners)
        for (const auto& c : face) {
            glTexCoord2f(c[3], c[4]);
            glVertex3f(c[0], c[1], c[2]);
        }
    glEnd();
}

// The steps of the shared patterns, as the scenes use them.
void Add(Steps& steps, const Steps& more)
{
    steps.insert(steps.end(), more.begin(), more.end());
}
Steps ChromePassSteps(const std::string& chrome, const std::string& model, const Steps& setup = {})
{
    Steps s = {Enable(GL_TEXTURE_GEN_S), Enable(GL_TEXTURE_GEN_T), Enable(GL_BLEND), Enable(GL_DEPTH_TEST)};
    Add(s, setup);
    Add(s, {Bind(chrome), Draw(model), Disable(GL_BLEND), Disable(GL_DEPTH_TEST), Disable(GL_TEXTURE_GEN_S),
            Disable(GL_TEXTURE_GEN_T)});
    return s;
}
Steps AlphaOverlaySteps(const std::string& texture)
{
    return {Enable(GL_BLEND), BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), Overlay(texture),
            BlendFunc(GL_ONE, GL_ONE), Disable(GL_BLEND)};
}
// R(a, b, c).
Steps RotationSteps(double a, double b, double c)
{
    return {Op("glRotatef", {a, 1, 0, 0}), Op("glRotatef", {b, 0, 1, 0}), Op("glRotatef", {c, 0, 0, 1})};
}
constexpr double kThird = -0.33333334f;

class SceneCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32test::Reset();
        ASSERT_TRUE(kernel_.Create("scenes", 640, 480, -1, -1, 32));
        path_ = "/tmp/mo_scene_calls_" + std::to_string(getpid()) + ".bin";
        std::vector<std::string> without = ScenePictureNames();
        without.push_back("marble_orchestra.oxm");
        std::vector<Member> members = BuiltContent(without);
        for (const Member& m : ScenePictureMembers()) members.push_back(m);
        const auto bytes = PackDataBin(members);
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(archive_.Open(path_.c_str()));
        g_pArchive = &archive_;
        // The font, as the intro leaves it for the later scenes.
        ASSERT_TRUE(SceneIntro_Init(0, 13007));
        SceneIntro_Release();

        Learn("DrawMeshNeuron", DrawMeshNeuron);
        Learn("DrawMeshChromeCore", DrawMeshChromeCore);
        Learn("DrawMeshMachinePiece", DrawMeshMachinePiece);
        Learn("DrawMeshTunnel", DrawMeshTunnel);
        Learn("cube", DrawExpectedCube);
        Learn("DrawMeshSkySphere", DrawMeshSkySphere);
        Learn("DrawMeshFigureEyes", DrawMeshFigureEyes);
        Learn("DrawMeshFigureSkin", DrawMeshFigureSkin);
        Learn("DrawMeshFigureHair", DrawMeshFigureHair);
        Learn("DrawMeshFigureWings", DrawMeshFigureWings);
        Learn("DrawMeshFigureGarment", DrawMeshFigureGarment);
        sync_buffer = 0;
        saved_ = ShowState::Save();
    }
    void TearDown() override
    {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        ReleaseShowGL();
        archive_.Close();
        std::remove(path_.c_str());
        kernel_.DestroyDisplayWindow();
        sync_buffer = 0;
        saved_.Restore();
    }

    // The textures' GL names, for the recording.
    static void NameHeldTextures()
    {
        std::map<GLuint, std::string> names;
        GLint saved = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
        for (int i : TexturesHoldingNames()) {
            g_ShowTextures[i]->Bind();
            GLint name = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
            names[GLuint(name)] = TextureName(i);
        }
        glBindTexture(GL_TEXTURE_2D, GLuint(saved));
        NameTextures(names);
    }

    // The steps of an Init, and whether it returned true.
    static Steps RecordInit(bool (*init)(uint32_t, uint32_t), uint32_t start, uint32_t end)
    {
        Start();
        EXPECT_TRUE(init(start, end));
        Pause();
        NameHeldTextures();
        // A load may bind its texture more than once.
        Steps steps;
        for (const Event& e : Stop().steps)
            if (steps.empty() || e.op != steps.back().op) steps.push_back(e);
        return steps;
    }
    // The steps of one frame of a Run: the kernel's clear, then the Run.
    static Steps RecordRun(bool (*run)(float), float elapsed)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        NameHeldTextures();
        Start();
        EXPECT_TRUE(run(elapsed));
        Steps steps = Stop().steps;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return steps;
    }
    static size_t Count(const Steps& steps, const std::string& op)
    {
        size_t n = 0;
        for (const Event& e : steps) n += e.op == op;
        return n;
    }
    static std::set<int> Held()
    {
        const auto held = TexturesHoldingNames();
        return std::set<int>(held.begin(), held.end());
    }

    zel_cDemoKernel kernel_;
    zel_cArchive archive_;
    std::string path_;
    ShowState saved_;
};

// What each Init loads (its binds, in order) and sets.
struct InitCase {
    const char* scene;
    bool (*init)(uint32_t, uint32_t);
    void (*release)();
    std::vector<std::string> loads;
    bool additive;  // glBlendFunc(GL_ONE, GL_ONE) after the modes
};

void PrintTo(const InitCase& c, std::ostream* os)
{
    *os << c.scene;
}

class SceneInit : public SceneCalls, public ::testing::WithParamInterface<InitCase> {};

TEST_P(SceneInit, LoadsItsTexturesInOrderSetsTheSphereMapModesAndReleaseFreesThem)
{
    const InitCase& c = GetParam();
    const std::set<int> before = Held();
    const Steps steps = RecordInit(c.init, 1000, 2000);
    Steps expected;
    for (const std::string& t : c.loads) expected.push_back(Bind(t));
    Add(expected, {TexGen(GL_S), TexGen(GL_T)});
    if (c.additive) expected.push_back(BlendFunc(GL_ONE, GL_ONE));
    EXPECT_EQ(Mismatch(steps, expected), "");
    // Each texture holds its picture (the overlays draw only those).
    std::set<int> loaded;
    for (const std::string& t : c.loads) {
        const int index = TextureIndex(t.c_str());
        loaded.insert(index);
        EXPECT_NE(g_ShowTextures[index]->GetPixels(), nullptr) << t;
    }
    std::set<int> held = before;
    held.insert(loaded.begin(), loaded.end());
    EXPECT_EQ(Held(), held);
    c.release();
    EXPECT_EQ(Held(), before);
    for (int index : loaded) EXPECT_EQ(g_ShowTextures[index]->GetPixels(), nullptr) << TextureName(index);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneInit,
    ::testing::Values(
        InitCase{"neurons", SceneNeurons_Init, SceneNeurons_Release,
                 {"g_texChromeSpot", "g_texSynapse", "g_texScreenMask", "g_texTitle"}, true},
        InitCase{"cubes", SceneCubes_Init, SceneCubes_Release,
                 {"g_texFond01", "g_texTexelRadial", "g_texPictureCube", "g_texChromeCubes", "g_texCubeText"}, true},
        InitCase{"machine", SceneMachine_Init, SceneMachine_Release,
                 {"g_texMachineBack", "g_texChromeRound", "g_texTexturePiece2"}, true},
        InitCase{"greetings", SceneGreetings_Init, SceneGreetings_Release,
                 {"g_texSkyGreetings", "g_texSkin", "g_texEye", "g_texHair", "g_texPlume", "g_texGreetScreen"}, false},
        InitCase{"tunnel", SceneTunnel_Init, SceneTunnel_Release,
                 {"g_texTunnel", "g_texChromeTunnel", "g_texTwirl"}, false}),
    [](const ::testing::TestParamInfo<InitCase>& info) { return std::string(info.param.scene); });

// The neurons: 131 instances on the helix, each with its camera, a base pass
// and a chrome pass; then the clock advances, the mask is added and the
// title laid on top.
TEST_F(SceneCalls, NeuronsDrawEveryInstanceOfTheHelixTwiceThenTheMaskAndTheTitle)
{
    ASSERT_TRUE(SceneNeurons_Init(13007, 28009));
    for (const float t : {0.0f, 7.25f}) {
        SCOPED_TRACE("T = " + std::to_string(t));
        g_neuronTime = t;
        const Steps steps = RecordRun(SceneNeurons_Run, 1.5f);
        Steps expected;
        for (int i = 0; i <= 130; ++i) {
            const double a = t / 4.0 + i;
            Add(expected, {Op("glLoadIdentity"), Op("glTranslatef", {18 * std::cos(a), 18 * std::sin(a), 30.0 * t - 8 * i}),
                           Op("gluLookAt", {0, 0, 50, 0, t * kThird, 0, 0, 1, 0}), Enable(GL_DEPTH_TEST),
                           Enable(GL_CULL_FACE), Op("glRotatef", {15.0 * i, 1, 1, 1}), Op("glColor4f", {1, 1, 1, 1}),
                           Bind("g_texSynapse"), Draw("DrawMeshNeuron")});
            Add(expected, ChromePassSteps("g_texChromeSpot", "DrawMeshNeuron"));
        }
        Add(expected, {Enable(GL_BLEND), Enable(GL_DEPTH_TEST), Overlay("g_texScreenMask"), Disable(GL_BLEND),
                       Disable(GL_DEPTH_TEST)});
        Add(expected, AlphaOverlaySteps("g_texTitle"));
        EXPECT_EQ(Mismatch(steps, expected), "");
        EXPECT_EQ(Count(steps, "draw DrawMeshNeuron"), 262u);
        EXPECT_EQ(Count(steps, "gluLookAt"), 131u);
        EXPECT_FLOAT_EQ(g_neuronTime, t + 0.03f * 1.5f);
    }
    // It leaves the shared angles and the pulse alone.
    EXPECT_EQ(g_rotX, saved_.g_rotX);
    EXPECT_EQ(g_rotY, saved_.g_rotY);
    EXPECT_EQ(g_rotZ, saved_.g_rotZ);
    EXPECT_EQ(g_pulseTime, saved_.g_pulseTime);
}

// The cubes: background, the core in chrome from inside, 21 glow shells, the
// picture cube, the text; everything without depth test.
TEST_F(SceneCalls, CubesDrawTheCoreTwentyOneGlowShellsAndThePictureCubeAtThePulse)
{
    ASSERT_TRUE(SceneCubes_Init(41000, 53006));
    struct Case {
        float rot[3];
        double pulseTime;
    };
    for (const Case& c : {Case{{0, 0, 0}, 0.0}, Case{{31.5f, -240.25f, 1000.0f}, 90.0}, Case{{5, 6, 7}, 250.0}}) {
        SCOPED_TRACE("pulse time " + std::to_string(c.pulseTime));
        g_rotX = c.rot[0];
        g_rotY = c.rot[1];
        g_rotZ = c.rot[2];
        g_pulseTime = c.pulseTime;
        const Steps steps = RecordRun(SceneCubes_Run, 2.0f);
        const double pulse = 2 * std::cos(c.pulseTime * 3.141511917114258 / 180);
        EXPECT_NEAR(g_pulse, pulse, 1e-6);
        Steps expected = {Overlay("g_texFond01"), Op("glLoadIdentity"), Enable(GL_BLEND), Disable(GL_DEPTH_TEST),
                          Enable(GL_CULL_FACE), Op("glScalef", {2, 2, 2})};
        Add(expected, RotationSteps(c.rot[0] * kThird, c.rot[1] * kThird, c.rot[2] * kThird));
        Add(expected, {Enable(GL_TEXTURE_GEN_S), Enable(GL_TEXTURE_GEN_T), Bind("g_texChromeCubes"),
                       Draw("DrawMeshChromeCore"), Disable(GL_BLEND), Enable(GL_DEPTH_TEST),
                       Disable(GL_TEXTURE_GEN_S), Disable(GL_TEXTURE_GEN_T), Disable(GL_CULL_FACE)});
        Add(expected, {Op("glLoadIdentity"), Op("glTranslatef", {0, 0, pulse - 6}),
                       Op("glColor4f", {0.1, 0.07, 0.03, 0.05}), Enable(GL_BLEND), Disable(GL_DEPTH_TEST),
                       Enable(GL_CULL_FACE)});
        Add(expected, RotationSteps(c.rot[0], c.rot[1], c.rot[2]));
        for (int shell = 0; shell < 21; ++shell)
            Add(expected, {Op("glScalef", {1.03, 1.03, 1.03}), Bind("g_texTexelRadial"), Draw("cube")});
        Add(expected, {Disable(GL_BLEND), Enable(GL_DEPTH_TEST), Disable(GL_CULL_FACE)});
        Add(expected, {Op("glLoadIdentity"), Disable(GL_DEPTH_TEST), Enable(GL_CULL_FACE),
                       Op("glTranslatef", {0, 0, pulse - 6})});
        Add(expected, RotationSteps(c.rot[0], c.rot[1], c.rot[2]));
        Add(expected, {Op("glColor4f", {1, 1, 1, 1}), Bind("g_texPictureCube"), Draw("cube"), Disable(GL_CULL_FACE)});
        Add(expected, AlphaOverlaySteps("g_texCubeText"));
        EXPECT_EQ(Mismatch(steps, expected), "");
        EXPECT_EQ(Count(steps, "draw cube"), 22u);
        EXPECT_EQ(Count(steps, "draw DrawMeshChromeCore"), 1u);
        // Advanced after drawing, by rate x elapsed.
        EXPECT_FLOAT_EQ(g_rotX, c.rot[0] + 1.28f * 2);
        EXPECT_FLOAT_EQ(g_rotY, c.rot[1] + 2.56f * 2);
        EXPECT_FLOAT_EQ(g_rotZ, c.rot[2] + 3.2f * 2);
        EXPECT_DOUBLE_EQ(g_pulseTime, c.pulseTime + 2);
    }
}

// The machine: the background, then the piece right of and above the centre,
// widened by the pulse and turned by R(-rot/3), textured and in chrome.
TEST_F(SceneCalls, MachineDrawsThePieceOnceTexturedAndOnceInChromeOverTheBackground)
{
    ASSERT_TRUE(SceneMachine_Init(53006, 66009));
    struct Case {
        float rot[3];
        double pulseTime;
    };
    for (const Case& c : {Case{{0, 0, 0}, 0.0}, Case{{100, 200, 300}, 180.0}, Case{{-7, 0.5f, 12}, 1234.5}}) {
        SCOPED_TRACE("pulse time " + std::to_string(c.pulseTime));
        g_rotX = c.rot[0];
        g_rotY = c.rot[1];
        g_rotZ = c.rot[2];
        g_pulseTime = c.pulseTime;
        const Steps steps = RecordRun(SceneMachine_Run, 0.5f);
        const double pulse = 2 * std::cos(c.pulseTime * 3.141511917114258 / 180);
        Steps expected = {Overlay("g_texMachineBack"), Op("glLoadIdentity"),
                          Op("gluLookAt", {0, 0, 23, 0, 0, 0, 0, 1, 0}), Enable(GL_DEPTH_TEST), Enable(GL_CULL_FACE),
                          Op("glTranslatef", {5.5, 3, 0}), Op("glScalef", {pulse / 16 + 2, 2, 2})};
        Add(expected, RotationSteps(c.rot[0] * kThird, c.rot[1] * kThird, c.rot[2] * kThird));
        Add(expected, {Op("glColor4f", {1, 1, 1, 1}), Bind("g_texTexturePiece2"), Draw("DrawMeshMachinePiece")});
        Add(expected, ChromePassSteps("g_texChromeRound", "DrawMeshMachinePiece"));
        EXPECT_EQ(Mismatch(steps, expected), "");
        EXPECT_FLOAT_EQ(g_rotX, c.rot[0] + 0.64f * 0.5f);
        EXPECT_FLOAT_EQ(g_rotY, c.rot[1] + 1.28f * 0.5f);
        EXPECT_FLOAT_EQ(g_rotZ, c.rot[2] + 1.6f * 0.5f);
        EXPECT_DOUBLE_EQ(g_pulseTime, c.pulseTime + 2);
    }
    // With the phase at 0 the piece is 2.125 wide.
    g_pulseTime = 0;
    const Steps steps = RecordRun(SceneMachine_Run, 0.0f);
    ASSERT_GT(steps.size(), 6u);
    EXPECT_EQ(Describe(steps[6]), "glScalef (2.125, 2, 2)");
    EXPECT_EQ(g_pulseTime, 0.0);  // elapsed 0: nothing advances
}

// The greetings' steps: the view of the counter value, the lit figure in the
// unlit sky, the frame over them, and the name of the counter value, if any.
Steps GreetingsSteps(const Steps& camera, const Steps& name)
{
    Steps s = {Op("glLoadIdentity")};
    Add(s, camera);
    Add(s, {Op("glScalef", {2, 2, 2}), Enable(GL_DEPTH_TEST), Enable(GL_CULL_FACE),
            Material(GL_FRONT_AND_BACK, GL_SHININESS, {128}),
            Material(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, {0.7, 0.7, 0.7, 1}),
            Material(GL_FRONT_AND_BACK, GL_SPECULAR, {5, 1, 5, 1}), Enable(GL_LIGHTING)});
    // The lights, placed under the camera and the scale.
    Add(s, {Light(GL_LIGHT0, GL_AMBIENT, {0.25, 0.25, 0.25, 1}), Light(GL_LIGHT0, GL_DIFFUSE, {0.5, 0.5, 0.5, 1}),
            Light(GL_LIGHT0, GL_SPECULAR, {10, 10, 10, 1}), Light(GL_LIGHT0, GL_POSITION, {-400, -400, -400, 1}),
            Light(GL_LIGHT0, GL_SPOT_DIRECTION, {0, 0, 0}), Light(GL_LIGHT1, GL_AMBIENT, {0.5, 0.5, 0.5, 1}),
            Light(GL_LIGHT1, GL_DIFFUSE, {1, 1, 1, 1}), Light(GL_LIGHT1, GL_SPECULAR, {4, 4, 4, 1}),
            Light(GL_LIGHT1, GL_POSITION, {0, 300, 500, 1}), Light(GL_LIGHT1, GL_SPOT_DIRECTION, {0, 3000, 0}),
            Enable(GL_LIGHT0), Enable(GL_LIGHT1)});
    Add(s, {Disable(GL_LIGHTING), Bind("g_texSkyGreetings"), Draw("DrawMeshSkySphere"), Enable(GL_LIGHTING),
            Bind("g_texEye"), Draw("DrawMeshFigureEyes"), Bind("g_texSkin"), Draw("DrawMeshFigureSkin"),
            Bind("g_texHair"), Draw("DrawMeshFigureHair"), Bind("g_texPlume"), Draw("DrawMeshFigureWings"),
            Draw("DrawMeshFigureGarment")});
    Add(s, {Disable(GL_LIGHTING), Enable(GL_DEPTH_TEST), Enable(GL_BLEND)});
    Add(s, AlphaOverlaySteps("g_texGreetScreen"));
    Add(s, {Disable(GL_BLEND), Disable(GL_DEPTH_TEST)});
    Add(s, {Op("glLoadIdentity"), Bind("g_texFont"), Enable(GL_BLEND), BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)});
    Add(s, name);
    s.push_back(Disable(GL_BLEND));
    return s;
}

// The names of counter values 21 to 35, in order.
const char* const kGreetedNames[] = {
    "VELVET ABACUS", "QUARTZ LANTERN", "COPPER HERON",  "NINEFOLD LOOM",  "GLASS TORTOISE",
    "AMBER GEARBOX", "HOLLOW COMPASS", "PAPER ZEPPELIN", "LUMEN ORCHARD", "STATIC MEADOW",
    "CINDER ATLAS",  "ECHO QUARRY",    "INDIGO FOUNDRY", "TIN ORRERY",    "VELOUR ENGINE",
};

// Every counter value from 18 to 38: the camera of its row (eye and centre as
// the camera coordinate c has them; none outside 19 to 37), the name of its
// value printed at the frame's jitter in the name area, the jitter drawn from
// rand() every frame, x first; c advanced by 0.8 x elapsed.
TEST_F(SceneCalls, GreetingsLookFromTheCameraOfTheCounterValueAndPrintItsName)
{
    ASSERT_TRUE(SceneGreetings_Init(66009, 95006));
    using Look = std::vector<double> (*)(double c);
    const Look none = nullptr;
    const Look front = [](double c) { return std::vector<double>{c, 0, 1500, 0, 0, 0, 0, 1, 0}; };
    const Look behind = [](double c) { return std::vector<double>{500, c, -500, 0, 0, 0, 0, 1, 0}; };
    const Look climbing = [](double c) { return std::vector<double>{0, 250, 500, 0, c - 250, 0, 0, 1, 0}; };
    const Look rising = [](double c) { return std::vector<double>{500, c - 500, 500, 0, 0, 0, 0, 1, 0}; };
    const Look rows[] = {none,  front, front, front, front, behind, behind, behind, climbing, climbing, climbing,
                         front, front, front, rising, rising, rising, front, front, front, none};
    float c = -500.0f;  // as at the scene's first frame
    for (uint32_t counter = 18; counter <= 38; ++counter) {
        SCOPED_TRACE("sync_buffer " + std::to_string(counter));
        sync_buffer = counter;
        g_greetCamera = c;
        // The jitter this frame will draw, and the generator's next value.
        const unsigned seed = 7 + counter;
        std::srand(seed);
        const int x = std::rand() % 5;
        const int y = 100 + std::rand() % 5;
        const int next = std::rand();
        std::srand(seed);
        // An elapsed of 0 (paused) leaves c where it is.
        const float elapsed = counter == 30 ? 0.0f : 1.5f;
        const Steps steps = RecordRun(SceneGreetings_Run, elapsed);

        const Look look = rows[counter - 18];
        Steps camera;
        if (look != nullptr) camera.push_back(Op("gluLookAt", look(c)));
        const bool named = counter >= 21 && counter <= 35;
        Steps name;
        if (named) name.push_back(Print(x, y, 0, 64, kGreetedNames[counter - 21]));
        EXPECT_EQ(Mismatch(steps, GreetingsSteps(camera, name)), "");
        EXPECT_EQ(g_greetJitterX, x);
        EXPECT_EQ(g_greetJitterY, y);
        EXPECT_EQ(std::rand(), next);  // two draws, name or not
        EXPECT_FLOAT_EQ(g_greetCamera, c + 0.8f * elapsed);

        // What the frame leaves: lighting off with both lights on, culling on,
        // blending off with the alpha function, white, and the depth test on
        // exactly when a name was printed.
        const GlState state = ReadGlState();
        EXPECT_FALSE(state.lighting);
        EXPECT_TRUE(state.light0);
        EXPECT_TRUE(state.light1);
        EXPECT_TRUE(state.cullFace);
        EXPECT_FALSE(state.blend);
        EXPECT_EQ(state.blendSrc, GL_SRC_ALPHA);
        EXPECT_EQ(state.blendDst, GL_ONE_MINUS_SRC_ALPHA);
        for (float channel : state.colour) EXPECT_EQ(channel, 1.0f);
        EXPECT_EQ(state.depthTest, named);

        // The name's ink in the clear band between the frame's opaque top and
        // bottom; the sky and the figure, no brighter than their textures,
        // leave none anywhere there.
        const auto frame = ReadFrame();
        const InkBox ink = Ink(frame, y - 4, y + 68);
        EXPECT_TRUE(Ink(frame, 60, y - 4).Empty());
        EXPECT_TRUE(Ink(frame, y + 68, 420).Empty());
        if (!named) {
            EXPECT_TRUE(ink.Empty());
        } else {
            // Cells of 64 pixels, advancing by 43; the whole name on screen.
            const int length = int(std::strlen(kGreetedNames[counter - 21]));
            ASSERT_FALSE(ink.Empty());
            EXPECT_GE(ink.left, x);
            EXPECT_LT(ink.left, x + 22);
            EXPECT_GT(ink.right, x + 43 * (length - 1));
            EXPECT_LT(ink.right, x + 43 * length);
            EXPECT_GE(ink.bottom, y);
            EXPECT_LT(ink.top, y + 64);
        }
        c = g_greetCamera;
    }
}

// The names: capitals, 3 to 14 characters (14 at size 64 from x 4 end at
// 627), each one of the groups the closing scroller greets.
TEST(GreetedNames, FitTheScreenAndAreGreetedByTheScroller)
{
    for (const char* name : kGreetedNames) {
        SCOPED_TRACE(name);
        const std::string text = name;
        EXPECT_GE(text.size(), 3u);
        EXPECT_LE(4 + 43 * int(text.size() - 1) + 64, 640);
        for (char ch : text) EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || ch == ' ');
        std::string lower;
        for (char ch : text) lower += char(std::tolower(ch));
        int headers = 0;
        for (const char* line : g_EndScrollerLines) {
            const std::string l = line;
            headers += l.find("-- " + lower + " --") != std::string::npos;
        }
        EXPECT_EQ(headers, 1);
    }
}

// The Release frees the six textures and turns the lighting off once more;
// the lights stay on.
TEST_F(SceneCalls, GreetingsReleaseFreesItsTexturesAndTurnsTheLightingOff)
{
    const std::set<int> before = Held();
    ASSERT_TRUE(SceneGreetings_Init(66009, 95006));
    sync_buffer = 25;
    RecordRun(SceneGreetings_Run, 1.0f);
    glEnable(GL_LIGHTING);
    Start();
    SceneGreetings_Release();
    EXPECT_EQ(Mismatch(Stop().steps, {Disable(GL_LIGHTING)}), "");
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_EQ(Held(), before);
}

// The tunnel's steps, with the captions of the counter value.
Steps TunnelSteps(float rotY, const Steps& captions)
{
    Steps s = {Op("glLoadIdentity"), Op("gluLookAt", {350, 0, 400, 350, 0, 0, 1, 1, 0}), Op("glScalef", {2, 2, 2}),
               Op("glRotatef", {rotY * kThird, 0, 1, 0}), Enable(GL_DEPTH_TEST), Enable(GL_CULL_FACE),
               Bind("g_texTunnel"), Draw("DrawMeshTunnel")};
    Add(s, ChromePassSteps("g_texChromeTunnel", "DrawMeshTunnel", {BlendFunc(GL_ONE, GL_ONE)}));
    Add(s, AlphaOverlaySteps("g_texTwirl"));
    // The text pass: its bind, enable and blend function commute.
    Add(s, {Op("glLoadIdentity"), Bind("g_texFont"), Enable(GL_BLEND), BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)});
    Add(s, captions);
    s.push_back(Disable(GL_BLEND));
    return s;
}

// The credits by counter value, in table order: role lines in set 1, handles
// in set 0; x from the font's centring and right alignment.
TEST_F(SceneCalls, TunnelDrawsTheTorusTwiceAndTheCreditsOfTheCounterValue)
{
    ASSERT_TRUE(SceneTunnel_Init(115005, 132000));
    const Event role = Print(75, 310, 1, 32, "main code,gfx & music");
    const Event addCode = Print(0, 300, 1, 24, "additional code");
    const Event addGfx = Print(394, 180, 1, 24, "additional gfx");
    // Counter value -> the captions its frame prints, in order.
    const std::map<uint32_t, Steps> byCounter = {
        {0, {}},
        {43, {}},
        {44, {role}},
        {45, {role, Print(173, 210, 0, 96, "QUILL")}},
        {46, {role, Print(173, 210, 0, 96, "QUILL")}},
        {47, {addCode, Print(0, 240, 0, 64, "RIVET")}},
        {48, {addCode, Print(0, 240, 0, 64, "RIVET"), addGfx, Print(159, 130, 0, 48, "TARN/GLASSWORK")}},
        {49, {}},
    };
    float rotY = 17.5f;
    for (const auto& [counter, captions] : byCounter) {
        SCOPED_TRACE("sync_buffer " + std::to_string(counter));
        sync_buffer = counter;
        g_rotY = rotY;
        const Steps steps = RecordRun(SceneTunnel_Run, 1.25f);
        EXPECT_EQ(Mismatch(steps, TunnelSteps(rotY, captions)), "");
        EXPECT_EQ(Count(steps, "draw DrawMeshTunnel"), 2u);
        EXPECT_FLOAT_EQ(g_rotY, rotY + 5.0f);
        // Font_Print leaves the depth test on: the frame ends with it on
        // exactly when a caption was printed.
        EXPECT_EQ(bool(glIsEnabled(GL_DEPTH_TEST)), !captions.empty());
        rotY = g_rotY;
    }
    // The lengths behind the x values are the texts' own.
    EXPECT_EQ(Font_CenterX(97, 5), 173);
    EXPECT_EQ(Font_RightX(49, int(std::string("TARN/GLASSWORK").size())), 159);
}

}  // namespace
