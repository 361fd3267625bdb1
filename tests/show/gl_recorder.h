#pragma once
// The recorder of the GL calls the scenes make, linked into a test program in
// front of libGL: each recorded function is passed on to the real one, so the
// frame is drawn on Mesa as usual. A recording holds
// - the steps a scene is written in: state changes, matrix calls, model draws
//   (recognised by their vertex stream), overlays (the picture displayer's
//   quad) and printed texts (the font's list calls);
// - every draw (a glBegin/glEnd batch or a glDrawElements) with the GL state
//   it was drawn in (the harness's one snapshot, GlState).
#include <GL/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "show_harness.h"

namespace glrec {

struct Event {
    std::string op;            // "glEnable(GL_CULL_FACE)", "glRotatef", "bind g_texTunnel",
                               // "draw DrawMeshTunnel", "overlay g_texTwirl", "print", ...
    std::vector<double> args;  // numeric arguments ("print": x, y, set, size)
    std::string text;          // "print": the text
};
std::string Describe(const Event& event);

// Names the vertex stream that `draw` sends between glBegin and glEnd, so that
// recordings show it as "draw <name>". Needs the GL context.
void Learn(const std::string& name, void (*draw)());
// Names of the texture objects, by GL name, for "bind" and "overlay" steps.
void NameTextures(const std::map<GLuint, std::string>& names);

// One draw and the state it was drawn in.
struct DrawCall : showtest::GlState {
    bool elements = false;  // glDrawElements; else a glBegin/glEnd batch
    GLenum mode = 0;
    int count = 0;  // vertices sent, or indices drawn
    const void* indices = nullptr;
    const void* vertexPointer = nullptr;  // client vertex array of a glDrawElements
};

struct Recording {
    std::vector<Event> steps;
    std::vector<DrawCall> draws;
};

void Start();  // clears what was recorded
void Pause();  // records nothing more until Stop
Recording Stop();

// Compares a recording with the expected steps: the same operations and texts
// in the same order, numbers within a relative 1e-5. Empty when they match,
// else where and how they first differ.
std::string Mismatch(const std::vector<Event>& recorded, const std::vector<Event>& expected);

// Builders of expected steps.
Event Op(const std::string& op, std::vector<double> args = {});
Event Enable(GLenum cap);
Event Disable(GLenum cap);
Event BlendFunc(GLenum src, GLenum dst);
Event TexGen(GLenum coord);  // glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP)
Event Bind(const std::string& texture);
Event Draw(const std::string& model);
Event Overlay(const std::string& texture);
// glMaterialf / glMaterialfv and glLightfv, with the values they give.
Event Material(GLenum face, GLenum pname, std::vector<double> values);
Event Light(GLenum light, GLenum pname, std::vector<double> values);
Event Print(int x, int y, int set, int size, const std::string& text);

}  // namespace glrec
