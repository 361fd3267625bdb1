// The greetings: a winged figure in a sky sphere, lit by two lights. The
// camera cuts between set-ups on the music's sync events, each set-up drifting
// with a coordinate that grows while the scene runs; a framing picture lies
// over it all, and on fifteen sync events the name of a greeted group shakes
// on the picture's ribbon at the lower left.
#include <GL/glu.h>

#include <cstdlib>

#include "models.h"
#include "show.h"
#include "toolkit.h"
#include "zel_font.h"

float g_greetCamera = -500.0f;
int32_t g_greetJitterX = 0;
int32_t g_greetJitterY = 0;

namespace {

// One name per counter value 21 to 35, greeted again by the closing scroller.
// At size 64 a glyph advances 43 pixels: 14 characters from x 4 end at 627.
const char* const kGroupNames[] = {
    "VELVET ABACUS", "QUARTZ LANTERN", "COPPER HERON",  "NINEFOLD LOOM",  "GLASS TORTOISE",
    "AMBER GEARBOX", "HOLLOW COMPASS", "PAPER ZEPPELIN", "LUMEN ORCHARD", "STATIC MEADOW",
    "CINDER ATLAS",  "ECHO QUARRY",    "INDIGO FOUNDRY", "TIN ORRERY",    "VELOUR ENGINE",
};
constexpr uint32_t kFirstName = 21;
constexpr uint32_t kNameCount = sizeof(kGroupNames) / sizeof(kGroupNames[0]);
static_assert(kNameCount == 15, "one name per counter value 21 to 35");

// A camera set-up for the counter values [from, to]: eye and centre are
// base + along times c, with c the camera coordinate.
struct CameraRow {
    uint32_t from, to;
    double eye[3], eyeAlong[3];
    double centre[3], centreAlong[3];
};
const CameraRow kCameraRows[] = {
    {19, 22, {0, 0, 1500}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {23, 25, {500, 0, -500}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}},
    {26, 28, {0, 250, 500}, {0, 0, 0}, {0, -250, 0}, {0, 1, 0}},
    {29, 31, {0, 0, 1500}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {32, 34, {500, -500, 500}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}},
    {35, 37, {0, 0, 1500}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
};

// The view of the counter value; none outside 19 to 37, where the eye stays
// at the origin looking along negative z.
void LookForCounter()
{
    const double c = g_greetCamera;
    for (const CameraRow& row : kCameraRows) {
        // The counter is read anew by every test.
        const uint32_t s = sync_buffer;
        if (s < row.from || s > row.to) continue;
        double eye[3], centre[3];
        for (int k = 0; k < 3; ++k) {
            eye[k] = row.eye[k] + row.eyeAlong[k] * c;
            centre[k] = row.centre[k] + row.centreAlong[k] * c;
        }
        gluLookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], 0.0, 1.0, 0.0);
        return;
    }
}

void SetMaterial()
{
    const GLfloat ambientAndDiffuse[] = {0.7f, 0.7f, 0.7f, 1.0f};
    const GLfloat specular[] = {5.0f, 1.0f, 5.0f, 1.0f};
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 128.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, ambientAndDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
}

// Two positional lights shining every way (no spot cut-off is set), placed
// under the current modelview so that they keep their place at the figure.
struct Light {
    GLenum light;
    GLfloat ambient[4], diffuse[4], specular[4], position[4], spotDirection[3];
};
const Light kLights[] = {
    {GL_LIGHT0, {0.25f, 0.25f, 0.25f, 1}, {0.5f, 0.5f, 0.5f, 1}, {10, 10, 10, 1}, {-400, -400, -400, 1}, {0, 0, 0}},
    {GL_LIGHT1, {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, {4, 4, 4, 1}, {0, 300, 500, 1}, {0, 3000, 0}},
};

void SetLights()
{
    for (const Light& l : kLights) {
        glLightfv(l.light, GL_AMBIENT, l.ambient);
        glLightfv(l.light, GL_DIFFUSE, l.diffuse);
        glLightfv(l.light, GL_SPECULAR, l.specular);
        glLightfv(l.light, GL_POSITION, l.position);
        glLightfv(l.light, GL_SPOT_DIRECTION, l.spotDirection);
    }
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
}

}  // namespace

bool SceneGreetings_Init(uint32_t, uint32_t)
{
    g_texSkyGreetings.Load("super_ciel.bmp", nullptr, g_pArchive);
    g_texSkin.Load("skin.bmp", nullptr, g_pArchive);
    g_texEye.Load("eye.bmp", nullptr, g_pArchive);
    g_texHair.Load("cheveux.bmp", nullptr, g_pArchive);
    g_texPlume.Load("plume.bmp", nullptr, g_pArchive);
    g_texGreetScreen.Load("greetscreen.bmp", "greetscreen_alpha.bmp", g_pArchive);
    SetSphereMapModes();
    return true;
}

bool SceneGreetings_Run(float elapsed)
{
    zel_cPictureDisplayer displayer;
    glLoadIdentity();
    LookForCounter();
    glScalef(2.0f, 2.0f, 2.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    SetMaterial();
    glEnable(GL_LIGHTING);
    SetLights();

    // The sky faces inward and is unlit, in the white the previous frame left.
    glDisable(GL_LIGHTING);
    g_texSkyGreetings.Bind();
    DrawMeshSkySphere();

    // The figure, lit through normals at half length (the scale of 2 shortens
    // them and nothing renormalises them).
    glEnable(GL_LIGHTING);
    g_texEye.Bind();
    DrawMeshFigureEyes();
    g_texSkin.Bind();
    DrawMeshFigureSkin();
    g_texHair.Bind();
    DrawMeshFigureHair();
    g_texPlume.Bind();
    DrawMeshFigureWings();
    DrawMeshFigureGarment();

    // The frame, depth-tested at window depth 0.95, in front of everything.
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    AlphaOverlay(displayer, g_texGreetScreen);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);

    glLoadIdentity();
    BeginTextPass();
    // The name's place shakes every frame, whether or not one is printed.
    g_greetJitterX = std::rand() % 5;
    g_greetJitterY = 100 + std::rand() % 5;
    // One reading of the counter both tests and indexes the name.
    const uint32_t s = sync_buffer;
    if (s >= kFirstName && s < kFirstName + kNameCount)
        Font_Print(g_greetJitterX, g_greetJitterY, kGroupNames[s - kFirstName], 0, 64);
    EndTextPass();

    Advance(g_greetCamera, 0.8, elapsed);
    return true;
}

void SceneGreetings_Release()
{
    g_texSkyGreetings.Free();
    g_texSkin.Free();
    g_texEye.Free();
    g_texHair.Free();
    g_texPlume.Free();
    g_texGreetScreen.Free();
    glDisable(GL_LIGHTING);
}
