/*
 * Intercepts GL and GLU calls by defining them under their own names: each one notes its arguments
 * and then forwards to the next definition found through dlsym(RTLD_NEXT). While recording, the
 * calls go into a raw list, and each glBegin/glEnd batch becomes one Block entry keyed by a hash
 * of its normals, texture coordinates and glVertex3f vertices. Each batch end and each
 * glDrawElements also saves a DrawCall with the GL state read at that moment. Start clears and
 * begins, Learn maps batch hashes to model names, and Stop folds the raw list into Events,
 * collapsing the overlay and text-printing patterns into one step each.
 */
#include "gl_recorder.h"

#include <GL/glu.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "zel_font.h"

namespace glrec {

namespace {

enum class Kind {
    Enable, Disable, BlendFunc, Bind, Color3, Color4, LoadIdentity, Translatef, Translated, Scalef, Rotatef,
    TexGen, MatrixMode, Push, Pop, Ortho, ListBase, CallLists, LookAt, Material, Light, Block,
};

// One intercepted call before pattern matching: e holds up to two enum arguments, a the numeric
// ones, text the bytes of a glCallLists, and vertices and hash describe a Block.
struct Raw {
    Kind kind = Kind::Block;
    GLenum e[2] = {};
    std::vector<double> a;
    std::string text;
    int vertices = 0;
    uint64_t hash = 0;
};

// Process-wide recorder state; raw collects calls until Stop, block is the batch being built
// between glBegin and glEnd, models maps batch hashes to names taught by Learn, and textures maps
// GL texture names to display names.
struct State {
    bool recording = false;
    std::vector<DrawCall> draws;
    GLenum mode = 0;  // of the open glBegin, counted whether recording or not
    int vertices = 0;
    int suspended = 0;  // inside a GLU call, whose own GL calls are not the caller's
    std::vector<Raw> raw;
    bool inBlock = false;
    Raw block;
    std::map<uint64_t, std::string> models;
    std::map<GLuint, std::string> textures;
};
State& S()
{
    static State state;
    return state;
}

// Calls are noted only while recording and outside a GLU call, so the GL calls a GLU function
// makes through these overrides never appear as the caller's own.
bool On()
{
    return S().recording && S().suspended == 0;
}

void Add(Kind kind, std::vector<double> a = {}, GLenum e0 = 0, GLenum e1 = 0)
{
    Raw r;
    r.kind = kind;
    r.e[0] = e0;
    r.e[1] = e1;
    r.a = std::move(a);
    S().raw.push_back(std::move(r));
}

// Folds a tag and the raw bits of n floats into the open batch's hash, one byte at a time (xor,
// then multiply), starting from the seed glBegin sets. The tag (1 normal, 2 texture coordinate, 3
// vertex) makes the same numbers in different roles hash differently.
void Hash(uint64_t tag, const float* v, int n)
{
    uint64_t& h = S().block.hash;
    auto mix = [&h](uint64_t x) {
        for (int i = 0; i < 8; ++i) {
            h ^= (x >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(tag);
    for (int i = 0; i < n; ++i) {
        uint32_t bits;
        // The float's bit pattern is hashed, not its value, so 0.0f and -0.0f give different
        // hashes.
        std::memcpy(&bits, &v[i], 4);
        mix(bits);
    }
}

template <typename F>
F Real(const char* name)
{
    // Resolves the definition that follows this one in link order, which is the real library's;
    // the process aborts if none is found rather than call a null pointer.
    void* p = dlsym(RTLD_NEXT, name);
    if (p == nullptr) std::abort();
    return reinterpret_cast<F>(p);
}
// Declares a function-local static, so each override resolves its real function once, on its first
// call.
#define REAL(name) static const auto real = Real<decltype(&::name)>(#name)

// Known enums are spelled by name; any other value prints as its decimal number, so an unlisted
// enum still yields a stable, comparable step.
std::string EnumName(GLenum e)
{
    switch (e) {
    case GL_BLEND: return "GL_BLEND";
    case GL_DEPTH_TEST: return "GL_DEPTH_TEST";
    case GL_CULL_FACE: return "GL_CULL_FACE";
    case GL_TEXTURE_GEN_S: return "GL_TEXTURE_GEN_S";
    case GL_TEXTURE_GEN_T: return "GL_TEXTURE_GEN_T";
    case GL_TEXTURE_2D: return "GL_TEXTURE_2D";
    case GL_LIGHTING: return "GL_LIGHTING";
    case GL_RESCALE_NORMAL: return "GL_RESCALE_NORMAL";
    case GL_ONE: return "GL_ONE";
    case GL_ZERO: return "GL_ZERO";
    case GL_SRC_ALPHA: return "GL_SRC_ALPHA";
    case GL_ONE_MINUS_SRC_ALPHA: return "GL_ONE_MINUS_SRC_ALPHA";
    case GL_S: return "GL_S";
    case GL_T: return "GL_T";
    case GL_MODELVIEW: return "GL_MODELVIEW";
    case GL_PROJECTION: return "GL_PROJECTION";
    case GL_QUADS: return "GL_QUADS";
    case GL_TRIANGLES: return "GL_TRIANGLES";
    case GL_LIGHT0: return "GL_LIGHT0";
    case GL_LIGHT1: return "GL_LIGHT1";
    case GL_FRONT_AND_BACK: return "GL_FRONT_AND_BACK";
    case GL_SHININESS: return "GL_SHININESS";
    case GL_AMBIENT_AND_DIFFUSE: return "GL_AMBIENT_AND_DIFFUSE";
    case GL_AMBIENT: return "GL_AMBIENT";
    case GL_DIFFUSE: return "GL_DIFFUSE";
    case GL_SPECULAR: return "GL_SPECULAR";
    case GL_POSITION: return "GL_POSITION";
    case GL_SPOT_DIRECTION: return "GL_SPOT_DIRECTION";
    default: return std::to_string(e);
    }
}

std::string TextureName(GLuint name)
{
    auto it = S().textures.find(name);
    return it != S().textures.end() ? it->second : "texture " + std::to_string(name);
}

// Turns one raw entry into a step. A Block whose hash was learned becomes "draw <name>"; otherwise
// it shows its mode and vertex count, e.g. "block GL_QUADS 4".
Event ToEvent(const Raw& r)
{
    switch (r.kind) {
    case Kind::Enable: return Enable(r.e[0]);
    case Kind::Disable: return Disable(r.e[0]);
    case Kind::BlendFunc: return BlendFunc(r.e[0], r.e[1]);
    case Kind::Bind: return Bind(TextureName(GLuint(r.a[0])));
    case Kind::Color3: return Op("glColor3f", r.a);
    case Kind::Color4: return Op("glColor4f", r.a);
    case Kind::LoadIdentity: return Op("glLoadIdentity");
    case Kind::Translatef: return Op("glTranslatef", r.a);
    case Kind::Translated: return Op("glTranslated", r.a);
    case Kind::Scalef: return Op("glScalef", r.a);
    case Kind::Rotatef: return Op("glRotatef", r.a);
    case Kind::TexGen:
        // a[0] holds the param and a[1] the pname as glTexGeni stored them; only the sphere-map
        // mode takes the TexGen builder's short form.
        return r.a[0] == GL_SPHERE_MAP ? TexGen(r.e[0]) : Op("glTexGeni(" + EnumName(r.e[0]) + ")", r.a);
    case Kind::MatrixMode: return Op("glMatrixMode(" + EnumName(r.e[0]) + ")");
    case Kind::Push: return Op("glPushMatrix");
    case Kind::Pop: return Op("glPopMatrix");
    case Kind::Ortho: return Op("glOrtho", r.a);
    case Kind::ListBase: return Op("glListBase", r.a);
    case Kind::CallLists: {
        Event e = Op("glCallLists");
        e.text = r.text;
        return e;
    }
    case Kind::LookAt: return Op("gluLookAt", r.a);
    case Kind::Material: return Material(r.e[0], r.e[1], r.a);
    case Kind::Light: return Light(r.e[0], r.e[1], r.a);
    case Kind::Block: {
        auto model = S().models.find(r.hash);
        if (model != S().models.end()) return Draw(model->second);
        return Op("block " + EnumName(r.e[0]) + " " + std::to_string(r.vertices));
    }
    }
    return Op("?");
}

// An e0 of 0 matches any enum, so callers can check the kind alone.
bool Is(const Raw& r, Kind kind, GLenum e0 = 0)
{
    return r.kind == kind && (e0 == 0 || r.e[0] == e0);
}

// The picture displayer: a modelview push, identity, the bind, one quad, pop.
bool MatchOverlay(const std::vector<Raw>& raw, size_t i, Event* out)
{
    // All six entries must be present; a pattern cut off at the end of the list falls back to
    // single steps.
    if (i + 6 > raw.size()) return false;
    if (!Is(raw[i], Kind::MatrixMode, GL_MODELVIEW) || !Is(raw[i + 1], Kind::Push) ||
        !Is(raw[i + 2], Kind::LoadIdentity) || !Is(raw[i + 3], Kind::Bind) || !Is(raw[i + 4], Kind::Block, GL_QUADS) ||
        raw[i + 4].vertices != 4 || !Is(raw[i + 5], Kind::Pop))
        return false;
    *out = Overlay(TextureName(GLuint(raw[i + 3].a[0])));
    return true;
}

// Font_Print: depth off, an orthographic projection, the pen moved, the
// list base of the set and size, the text's lists, both matrices back, depth on.
bool MatchPrint(const std::vector<Raw>& raw, size_t i, Event* out)
{
    // The exact sequence of kinds the printing routine emits; every kind must match in order, and
    // the depth-test checks follow.
    static const Kind kinds[16] = {Kind::Disable,    Kind::MatrixMode, Kind::Push,       Kind::LoadIdentity,
                                   Kind::Ortho,      Kind::MatrixMode, Kind::Push,       Kind::LoadIdentity,
                                   Kind::Translated, Kind::ListBase,   Kind::CallLists,  Kind::MatrixMode,
                                   Kind::Pop,        Kind::MatrixMode, Kind::Pop,        Kind::Enable};
    if (i + 16 > raw.size()) return false;
    for (int k = 0; k < 16; ++k)
        if (raw[i + k].kind != kinds[k]) return false;
    if (raw[i].e[0] != GL_DEPTH_TEST || raw[i + 15].e[0] != GL_DEPTH_TEST) return false;
    // Recovers the font set and size from the list base. For example, a base of g_FontBase - 32 +
    // 3 * 128 gives n = 3, so set = 3 % 2 = 1 and size = 8 * (3 / 2) = 8.
    const long n = (long(raw[i + 9].a[0]) + 32 - long(g_FontBase)) / 128;
    *out = Print(int(raw[i + 8].a[0]), int(raw[i + 8].a[1]), int(n % 2), int(8 * (n / 2)), raw[i + 10].text);
    return true;
}

// Nine significant digits, enough to show float arguments without the noise of full double
// precision.
std::string Number(double v)
{
    std::ostringstream s;
    s.precision(9);
    s << v;
    return s.str();
}

}  // namespace

// Renders a step as one line, e.g. op "glRotatef" with args {90, 0, 1, 0} becomes "glRotatef (90,
// 0, 1, 0)", followed by the quoted text when there is any.
std::string Describe(const Event& event)
{
    std::string out = event.op;
    if (!event.args.empty()) {
        out += " (";
        for (size_t i = 0; i < event.args.size(); ++i) out += (i ? ", " : "") + Number(event.args[i]);
        out += ")";
    }
    if (!event.text.empty()) out += " \"" + event.text + "\"";
    return out;
}

// Runs draw under recording and names the hash of every batch it sends. A later Learn giving the
// same hash overwrites the name, and nothing it drew is kept as steps or draws.
void Learn(const std::string& name, void (*draw)())
{
    Start();
    draw();
    S().recording = false;
    for (const Raw& r : S().raw)
        if (r.kind == Kind::Block) S().models[r.hash] = name;
    S().raw.clear();
    S().draws.clear();
}

void NameTextures(const std::map<GLuint, std::string>& names)
{
    S().textures = names;
}

// Resetting inBlock and suspended here drops any half-open batch or GLU nesting left over from a
// previous recording.
void Start()
{
    S().raw.clear();
    S().draws.clear();
    S().inBlock = false;
    S().suspended = 0;
    S().recording = true;
}

// raw is kept, so a following Stop still turns what was recorded before the pause into steps.
void Pause()
{
    S().recording = false;
}

Recording Stop()
{
    S().recording = false;
    Recording recording;
    recording.draws = std::move(S().draws);
    S().draws.clear();
    std::vector<Event>& out = recording.steps;
    const std::vector<Raw>& raw = S().raw;
    // Matching is greedy, from left to right: at each position the overlay pattern is tried first,
    // then the print pattern, and otherwise one raw entry becomes one step.
    for (size_t i = 0; i < raw.size();) {
        Event e;
        if (MatchOverlay(raw, i, &e)) {
            out.push_back(e);
            i += 6;
        } else if (MatchPrint(raw, i, &e)) {
            out.push_back(e);
            i += 16;
        } else {
            out.push_back(ToEvent(raw[i]));
            i += 1;
        }
    }
    S().raw.clear();
    return recording;
}

// Compares step by step. Numbers agree when they differ by at most 1e-5 times max(1, |expected|):
// an expected 100 accepts 100.0005 (difference 0.0005, limit 0.001), and an expected 0 allows up
// to 1e-5.
std::string Mismatch(const std::vector<Event>& recorded, const std::vector<Event>& expected)
{
    auto same = [](const Event& a, const Event& b) {
        if (a.op != b.op || a.text != b.text || a.args.size() != b.args.size()) return false;
        for (size_t k = 0; k < a.args.size(); ++k)
            if (std::fabs(a.args[k] - b.args[k]) > 1e-5 * std::max(1.0, std::fabs(b.args[k]))) return false;
        return true;
    };
    const size_t n = std::min(recorded.size(), expected.size());
    size_t i = 0;
    while (i < n && same(recorded[i], expected[i])) ++i;
    // An empty string means both lists matched fully and have the same length; a list that is only
    // a prefix of the other reports its end as the first difference.
    if (i == n && recorded.size() == expected.size()) return "";
    std::ostringstream s;
    s << "recorded " << recorded.size() << " steps, expected " << expected.size() << "; first difference at step "
      << i << ":\n";
    // Shows up to three steps before the difference and three after, marking it with "> " and
    // printing "-" past the end of the shorter list.
    for (size_t k = (i > 3 ? i - 3 : 0); k < std::min(std::max(recorded.size(), expected.size()), i + 4); ++k) {
        s << (k == i ? "> " : "  ") << k << "  recorded: " << (k < recorded.size() ? Describe(recorded[k]) : "-")
          << "\n" << (k == i ? "> " : "  ") << k << "  expected: " << (k < expected.size() ? Describe(expected[k]) : "-")
          << "\n";
    }
    return s.str();
}

Event Op(const std::string& op, std::vector<double> args)
{
    return Event{op, std::move(args), ""};
}
Event Enable(GLenum cap)
{
    return Op("glEnable(" + EnumName(cap) + ")");
}
Event Disable(GLenum cap)
{
    return Op("glDisable(" + EnumName(cap) + ")");
}
Event BlendFunc(GLenum src, GLenum dst)
{
    return Op("glBlendFunc(" + EnumName(src) + ", " + EnumName(dst) + ")");
}
Event TexGen(GLenum coord)
{
    return Op("glTexGeni(" + EnumName(coord) + ", GL_SPHERE_MAP)");
}
Event Bind(const std::string& texture)
{
    return Op("bind " + texture);
}
Event Draw(const std::string& model)
{
    return Op("draw " + model);
}
Event Overlay(const std::string& texture)
{
    return Op("overlay " + texture);
}
Event Material(GLenum face, GLenum pname, std::vector<double> values)
{
    return Op("glMaterial(" + EnumName(face) + ", " + EnumName(pname) + ")", std::move(values));
}
Event Light(GLenum light, GLenum pname, std::vector<double> values)
{
    return Op("glLight(" + EnumName(light) + ", " + EnumName(pname) + ")", std::move(values));
}
// The four numbers are compared like any others; the text is compared exactly.
Event Print(int x, int y, int set, int size, const std::string& text)
{
    return Event{"print", {double(x), double(y), double(set), double(size)}, text};
}

}  // namespace glrec

// The recorded functions, in front of libGL's.
using namespace glrec;

extern "C" {

void glEnable(GLenum cap)
{
    REAL(glEnable);
    if (On()) Add(Kind::Enable, {}, cap);
    real(cap);
}
void glDisable(GLenum cap)
{
    REAL(glDisable);
    if (On()) Add(Kind::Disable, {}, cap);
    real(cap);
}
void glBlendFunc(GLenum src, GLenum dst)
{
    REAL(glBlendFunc);
    if (On()) Add(Kind::BlendFunc, {}, src, dst);
    real(src, dst);
}
void glBindTexture(GLenum target, GLuint texture)
{
    REAL(glBindTexture);
    if (On()) Add(Kind::Bind, {double(texture)}, target);
    real(target, texture);
}
void glColor3f(GLfloat r, GLfloat g, GLfloat b)
{
    REAL(glColor3f);
    // Colours set inside a batch are neither recorded nor hashed, so a model's batch is recognised
    // whatever colour it is drawn in.
    if (On() && !S().inBlock) Add(Kind::Color3, {r, g, b});
    real(r, g, b);
}
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    REAL(glColor4f);
    if (On() && !S().inBlock) Add(Kind::Color4, {r, g, b, a});
    real(r, g, b, a);
}
void glLoadIdentity(void)
{
    REAL(glLoadIdentity);
    if (On()) Add(Kind::LoadIdentity);
    real();
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    REAL(glTranslatef);
    if (On()) Add(Kind::Translatef, {x, y, z});
    real(x, y, z);
}
void glTranslated(GLdouble x, GLdouble y, GLdouble z)
{
    REAL(glTranslated);
    if (On()) Add(Kind::Translated, {x, y, z});
    real(x, y, z);
}
void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    REAL(glScalef);
    if (On()) Add(Kind::Scalef, {x, y, z});
    real(x, y, z);
}
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    REAL(glRotatef);
    if (On()) Add(Kind::Rotatef, {angle, x, y, z});
    real(angle, x, y, z);
}
void glTexGeni(GLenum coord, GLenum pname, GLint param)
{
    REAL(glTexGeni);
    if (On()) Add(Kind::TexGen, {double(param), double(pname)}, coord);
    real(coord, pname, param);
}
void glMatrixMode(GLenum mode)
{
    REAL(glMatrixMode);
    if (On()) Add(Kind::MatrixMode, {}, mode);
    real(mode);
}
void glPushMatrix(void)
{
    REAL(glPushMatrix);
    if (On()) Add(Kind::Push);
    real();
}
void glPopMatrix(void)
{
    REAL(glPopMatrix);
    if (On()) Add(Kind::Pop);
    real();
}
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    REAL(glOrtho);
    if (On()) Add(Kind::Ortho, {l, r, b, t, n, f});
    real(l, r, b, t, n, f);
}
void glListBase(GLuint base)
{
    REAL(glListBase);
    if (On()) Add(Kind::ListBase, {double(base)});
    real(base);
}
void glCallLists(GLsizei n, GLenum type, const GLvoid* lists)
{
    REAL(glCallLists);
    if (On()) {
        Add(Kind::CallLists, {double(n)}, type);
        // Only byte lists are kept as text, copying exactly n bytes; other list types record just
        // the count.
        if (type == GL_UNSIGNED_BYTE) S().raw.back().text.assign(static_cast<const char*>(lists), size_t(n));
    }
    real(n, type, lists);
}
// glMaterialf and glMaterialfv record alike: the values given.
void glMaterialf(GLenum face, GLenum pname, GLfloat param)
{
    REAL(glMaterialf);
    if (On()) Add(Kind::Material, {param}, face, pname);
    real(face, pname, param);
}
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params)
{
    REAL(glMaterialfv);
    // GL_SHININESS carries one value and every other pname is read as four.
    if (On()) Add(Kind::Material, std::vector<double>(params, params + (pname == GL_SHININESS ? 1 : 4)), face, pname);
    real(face, pname, params);
}
void glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    REAL(glLightfv);
    if (On()) {
        int n = 1;  // the spot's exponent and cut-off, the attenuations
        // The colour parameters and the position take four values, the spot direction three, and
        // anything else one.
        if (pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR || pname == GL_POSITION) n = 4;
        if (pname == GL_SPOT_DIRECTION) n = 3;
        Add(Kind::Light, std::vector<double>(params, params + n), light, pname);
    }
    real(light, pname, params);
}
void glBegin(GLenum mode)
{
    REAL(glBegin);
    // mode and the vertex count are tracked even when not recording, because glEnd's DrawCall uses
    // them whenever recording is on, including inside a GLU call.
    S().mode = mode;
    S().vertices = 0;
    if (On()) {
        S().inBlock = true;
        S().block = Raw();
        S().block.kind = Kind::Block;
        S().block.e[0] = mode;
        // Seeds the batch hash; Hash then mixes in each normal, texture coordinate and vertex
        // until glEnd.
        S().block.hash = 14695981039346656037ull;
    }
    real(mode);
}
void glEnd(void)
{
    REAL(glEnd);
    if (On() && S().inBlock) {
        S().inBlock = false;
        // The batch becomes a single Block entry in raw, placed after the calls made before
        // glBegin.
        S().raw.push_back(S().block);
    }
    real();
    // After the batch: the colour is the last one it set.
    if (S().recording) {
        DrawCall d;
        // The state is read after the real glEnd, so it holds the last colour the batch set.
        static_cast<showtest::GlState&>(d) = showtest::ReadGlState();
        d.mode = S().mode;
        d.count = S().vertices;
        S().draws.push_back(d);
    }
}
void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    REAL(glNormal3f);
    if (On() && S().inBlock) {
        const float v[3] = {x, y, z};
        Hash(1, v, 3);
    }
    real(x, y, z);
}
void glTexCoord2f(GLfloat s, GLfloat t)
{
    REAL(glTexCoord2f);
    if (On() && S().inBlock) {
        const float v[2] = {s, t};
        Hash(2, v, 2);
    }
    real(s, t);
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    REAL(glVertex3f);
    // Counted for the DrawCall even when not recording a batch.
    ++S().vertices;
    if (On() && S().inBlock) {
        const float v[3] = {x, y, z};
        Hash(3, v, 3);
        ++S().block.vertices;
    }
    real(x, y, z);
}
void glVertex3d(GLdouble x, GLdouble y, GLdouble z)
{
    REAL(glVertex3d);
    ++S().vertices;
    // Counted, but it adds nothing to the hash.
    if (On() && S().inBlock) ++S().block.vertices;
    real(x, y, z);
}
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    REAL(glDrawElements);
    if (S().recording) {
        DrawCall d;
        static_cast<showtest::GlState&>(d) = showtest::ReadGlState();
        d.elements = true;
        d.mode = mode;
        d.count = count;
        d.indices = indices;
        GLvoid* pointer = nullptr;
        // Reads the client vertex array pointer through the real library, since glGetPointerv is
        // not intercepted here.
        glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
        d.vertexPointer = pointer;
        S().draws.push_back(d);
    }
    real(mode, count, type, indices);
}
void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux, GLdouble uy,
               GLdouble uz)
{
    REAL(gluLookAt);
    if (On()) Add(Kind::LookAt, {ex, ey, ez, cx, cy, cz, ux, uy, uz});
    // suspended is a counter, not a flag, so nested GLU calls restore recording only when the
    // outermost one returns.
    ++S().suspended;
    real(ex, ey, ez, cx, cy, cz, ux, uy, uz);
    --S().suspended;
}

}  // extern "C"
