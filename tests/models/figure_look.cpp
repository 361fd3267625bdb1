// figure_look: draws the winged figure's five models as the greetings scene lights them,
// with the figure's pictures when a folder of them is given, into an offscreen context,
// and writes close views from the front, the side and the back as PNG files to look at.
//
//   figure_look <output folder> [picture folder]
#include "models.h"
#include "png_out.h"
#include "zel_texture.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Size of the hidden window's drawing area; the read-back buffers and each PNG use it too, so 640
// × 480 × 3 = 921600 bytes per view.
constexpr int kWidth = 640, kHeight = 480;

// The figure's models in drawing order with their pictures; those not built yet are left out.
struct Listed {
    // Name as the generated function is called; main matches it against its own draw order, not
    // against the order of this table.
    const char* function;
    void (*draw)();
};
// Each MO_MODEL line of model_list.h becomes {"DrawMesh<name>", DrawMesh<name>}; main draws only
// those entries whose names appear in its five-name order.
const Listed kModels[] = {
#define MO_MODEL(name, stem) {"DrawMesh" #name, DrawMesh##name},
#include "model_list.h"
#undef MO_MODEL
};

// Camera for one picture: eye and centre go to gluLookAt before the scale of 2, so they are in
// scene units, twice the models' own.
struct View {
    const char* name;
    double eye[3], centre[3];
};

// Sets the material and two lights with w = 1, so both are positional; main calls it after
// gluLookAt and glScalef, so GL transforms their positions by the view and the scale and the
// lights stay fixed in the scene rather than following the camera.
void Lights()
{
    // Shininess 128 is the largest fixed-function GL accepts; specular values above 1 are allowed,
    // and the lit colour is clamped to 1 per channel.
    const GLfloat shininess = 128, diffuse[] = {0.7f, 0.7f, 0.7f, 1}, specular[] = {5, 1, 5, 1};
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    const GLfloat a0[] = {0.25f, 0.25f, 0.25f, 1}, d0[] = {0.5f, 0.5f, 0.5f, 1}, s0[] = {10, 10, 10, 1},
                  p0[] = {-400, -400, -400, 1}, dir0[] = {0, 0, 0};
    const GLfloat a1[] = {0.5f, 0.5f, 0.5f, 1}, d1[] = {1, 1, 1, 1}, s1[] = {4, 4, 4, 1}, p1[] = {0, 300, 500, 1},
                  dir1[] = {0, 3000, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, a0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, d0);
    glLightfv(GL_LIGHT0, GL_SPECULAR, s0);
    glLightfv(GL_LIGHT0, GL_POSITION, p0);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, dir0);
    glLightfv(GL_LIGHT1, GL_AMBIENT, a1);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, d1);
    glLightfv(GL_LIGHT1, GL_SPECULAR, s1);
    glLightfv(GL_LIGHT1, GL_POSITION, p1);
    glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, dir1);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 for wrong usage; 1 for SDL failures and for any picture that could not be
    // written.
    if (argc < 2) {
        std::fprintf(stderr, "usage: figure_look <output folder> [picture folder]\n");
        return 2;
    }
    // An empty picture folder means the models are drawn lit but untextured.
    const std::string out = argv[1], pictures = argc > 2 ? argv[2] : "";
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    // Asked for before the window and context are made, since SDL applies GL attributes when the
    // context is created; without a depth buffer the parts would overlap in drawing order.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Hidden window: pictures are drawn into its buffer, never shown or swapped, and read back
    // with glReadPixels.
    SDL_Window* window = SDL_CreateWindow("figure", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // No context is made without a window; either failure is reported through SDL_GetError.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "figure_look: %s\n", SDL_GetError());
        return 1;
    }
    zel_cTexture skin, eye, hair, plume;
    const bool textured = !pictures.empty();
    if (textured) {
        struct {
            zel_cTexture* t;
            const char* file;
        } load[] = {{&skin, "skin.bmp"}, {&eye, "eye.bmp"}, {&hair, "cheveux.bmp"}, {&plume, "plume.bmp"}};
        // A picture that fails to load is reported but the run goes on, and its texture is still
        // bound when its model is drawn.
        for (auto& l : load)
            if (!l.t->Load((pictures + "/" + l.file).c_str(), nullptr, nullptr))
                std::fprintf(stderr, "figure_look: cannot load %s/%s\n", pictures.c_str(), l.file);
    }
    // Eye and centre per picture; the name becomes the file figure_<name>.png in the output
    // folder.
    const View views[] = {
        {"front", {0, 40, 900}, {0, -60, 0}},          {"side", {900, 40, 0}, {0, -60, 0}},
        {"back", {0, 40, -900}, {0, -60, 0}},          {"face", {0, 100, 170}, {0, 100, 0}},
        {"three_quarter", {600, 150, 600}, {0, -40, 0}}, {"face_side", {150, 105, 60}, {0, 100, 0}},
        {"waist", {-260, -60, 320}, {0, -140, 0}},       {"hand", {300, -60, 160}, {350, -110, 0}},
        {"head_back", {-60, 110, -170}, {0, 80, 0}},     {"head_three_quarter", {130, 100, 130}, {0, 90, 0}},
        {"waist_side", {420, -110, -60}, {0, -140, -10}}, {"arm", {170, 40, 330}, {170, 0, 0}},
        {"eyes", {0, 101, 62}, {0, 101, 0}},              {"eye_side", {58, 104, 48}, {14, 101, 16}},
    };
    bool failed = false;
    for (const View& v : views) {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.18f, 0.2f, 0.28f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // 45 degree field, near plane 10 and far 5000; the farthest eye, 900 from its centre,
        // stays well inside that range.
        gluPerspective(45, double(kWidth) / kHeight, 10, 5000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(v.eye[0], v.eye[1], v.eye[2], v.centre[0], v.centre[1], v.centre[2], 0, 1, 0);
        glScalef(2, 2, 2);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        Lights();
        glEnable(GL_LIGHTING);
        glColor3f(1, 1, 1);
        if (textured)
            glEnable(GL_TEXTURE_2D);
        // Draw order and picture per model: eyes first, then skin, hair, wings and garment, the
        // last two both with plume.bmp; a name missing from kModels draws nothing.
        const struct {
            zel_cTexture* t;
            const char* function;
        } order[] = {{&eye, "DrawMeshFigureEyes"},   {&skin, "DrawMeshFigureSkin"},    {&hair, "DrawMeshFigureHair"},
                     {&plume, "DrawMeshFigureWings"}, {&plume, "DrawMeshFigureGarment"}};
        for (const auto& o : order)
            for (const Listed& m : kModels)
                if (std::string(m.function) == o.function) {
                    if (textured)
                        o.t->Bind();
                    m.draw();
                }
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        // px receives GL's rows bottom first; flipped holds the same bytes in top-first order for
        // the PNG.
        std::vector<uint8_t> px(kWidth * kHeight * 3), flipped(px.size());
        // Pack alignment 1 makes each returned row exactly kWidth × 3 bytes, which the copy
        // arithmetic below assumes for any width.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        // GL returns the bottom row first; row y goes to kHeight − 1 − y, so GL's row 0 becomes
        // the PNG's last row, 479.
        for (int y = 0; y < kHeight; ++y)
            std::copy(px.begin() + y * kWidth * 3, px.begin() + (y + 1) * kWidth * 3,
                      flipped.begin() + (kHeight - 1 - y) * kWidth * 3);
        const std::string path = out + "/figure_" + v.name + ".png";
        // A failed write marks the run failed, but the remaining views are still drawn and
        // written.
        if (!WritePng(path, kWidth, kHeight, 3, flipped)) {
            std::fprintf(stderr, "figure_look: cannot write %s\n", path.c_str());
            failed = true;
        }
    }
    // Context released before its window, then SDL itself.
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return failed ? 1 : 0;
}
