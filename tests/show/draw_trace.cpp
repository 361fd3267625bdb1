/*
 * Records each draw made while a trace is on, together with the GL state it was made in. The GL
 * calls are wrapped so that each wrapper counts or records, then forwards to the real function.
 * glBegin notes the mode and zeroes the vertex count, and each glVertex3f or glVertex3d adds one.
 * glEnd snapshots the state after the real call, while glDrawElements snapshots it before. Start
 * resets the shared g_trace and turns it on; Stop turns it off and hands over what was gathered.
 */
#include "draw_trace.h"

#include "show_harness.h"

extern "C" {
void __real_glBegin(GLenum mode);
void __real_glEnd();
void __real_glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void __real_glVertex3d(GLdouble x, GLdouble y, GLdouble z);
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);
}

namespace drawtrace {

namespace {

struct Trace {
    bool on = false;
    std::vector<Draw> draws;
    GLenum mode = 0;  // of the open glBegin
    int vertices = 0;
};
Trace g_trace;

// The state a draw is made in; queried outside glBegin/glEnd.
Draw StateNow()
{
    Draw d;
    d.texture = showtest::BoundShowTexture();
    d.blend = glIsEnabled(GL_BLEND);
    d.depthTest = glIsEnabled(GL_DEPTH_TEST);
    d.cullFace = glIsEnabled(GL_CULL_FACE);
    d.texGenS = glIsEnabled(GL_TEXTURE_GEN_S);
    d.texGenT = glIsEnabled(GL_TEXTURE_GEN_T);
    d.rescaleNormal = glIsEnabled(GL_RESCALE_NORMAL);
    glGetIntegerv(GL_BLEND_SRC, &d.blendSrc);
    glGetIntegerv(GL_BLEND_DST, &d.blendDst);
    glGetFloatv(GL_CURRENT_COLOR, d.colour);
    glGetDoublev(GL_MODELVIEW_MATRIX, d.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, d.projection);
    return d;
}

}  // namespace

void Start()
{
    g_trace = Trace();
    g_trace.on = true;
}

std::vector<Draw> Stop()
{
    g_trace.on = false;
    // Moving out leaves the vector in an unspecified state. Start replaces the whole Trace, so the
    // next trace begins empty.
    return std::move(g_trace.draws);
}

bool On()
{
    return g_trace.on;
}

}  // namespace drawtrace

using drawtrace::g_trace;

extern "C" {

// Mode and count are tracked whether or not tracing is on. Only glEnd checks g_trace.on.
void __wrap_glBegin(GLenum mode)
{
    g_trace.mode = mode;
    g_trace.vertices = 0;
    __real_glBegin(mode);
}

void __wrap_glEnd()
{
    // The real glEnd must run first, because GL rejects state queries between glBegin and glEnd.
    __real_glEnd();
    if (!g_trace.on) return;
    // After the batch: the colour is the last one it set.
    drawtrace::Draw d = drawtrace::StateNow();
    d.mode = g_trace.mode;
    d.count = g_trace.vertices;
    g_trace.draws.push_back(d);
}

void __wrap_glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    ++g_trace.vertices;
    __real_glVertex3f(x, y, z);
}

void __wrap_glVertex3d(GLdouble x, GLdouble y, GLdouble z)
{
    ++g_trace.vertices;
    __real_glVertex3d(x, y, z);
}

void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    if (g_trace.on) {
        drawtrace::Draw d = drawtrace::StateNow();
        d.elements = true;
        d.mode = mode;
        d.count = count;
        d.indices = indices;
        GLvoid* pointer = nullptr;
        // Keeps the client vertex array in use, so a test can tell which array an indexed draw
        // read.
        glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
        d.vertexPointer = pointer;
        g_trace.draws.push_back(d);
    }
    __real_glDrawElements(mode, count, type, indices);
}

}  // extern "C"
