/*
 * Defines glBegin, glEnd, glNormal3f, glTexCoord2f and glVertex3f with C linkage, each appending
 * one GlCall to a single list kept in calls(); record empties that list, runs one draw function
 * and swaps the calls out, leaving the list empty for the next recording.
 */
#include "gl_recorder.h"

#include <GL/gl.h>

namespace glrec {

std::vector<mg::GlCall>& calls()
{
    static std::vector<mg::GlCall> recorded;
    return recorded;
}

std::vector<mg::GlCall> record(void (*draw)())
{
    calls().clear();
    draw();
    std::vector<mg::GlCall> out;
    out.swap(calls());
    return out;
}

} // namespace glrec

namespace {

void add(mg::GlCall::Kind kind, float a = 0, float b = 0, float c = 0, unsigned mode = 0)
{
    mg::GlCall call{kind};
    call.mode = mode;
    call.v[0] = a;
    call.v[1] = b;
    call.v[2] = c;
    glrec::calls().push_back(call);
}

} // namespace

extern "C" {

void glBegin(GLenum mode) { add(mg::GlCall::Begin, 0, 0, 0, mode); }
void glEnd(void) { add(mg::GlCall::End); }
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { add(mg::GlCall::Normal, x, y, z); }
void glTexCoord2f(GLfloat s, GLfloat t) { add(mg::GlCall::TexCoord, s, t); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { add(mg::GlCall::Vertex, x, y, z); }

} // extern "C"
