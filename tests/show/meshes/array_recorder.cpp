/*
 * Records the client-array calls a mesh drawing function makes: each intercepted call appends a
 * Call to a shared list and does nothing else. record clears the list, runs the drawing function
 * and hands back what it collected.
 */
#include "array_recorder.h"

namespace {

std::vector<arrayrec::Call>& calls()
{
    // Function-local static, so the list exists before any intercepted call can run.
    static std::vector<arrayrec::Call> recorded;
    return recorded;
}

} // namespace

namespace arrayrec {

std::vector<Call> record(void (*draw)())
{
    calls().clear();
    draw();
    std::vector<Call> out;
    // Swapping moves the calls out and leaves the shared list empty for the next record.
    out.swap(calls());
    return out;
}

} // namespace arrayrec

extern "C" {

void glEnableClientState(GLenum cap) { calls().push_back({arrayrec::Call::EnableClientState, cap}); }
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    calls().push_back({arrayrec::Call::VertexPointer, type, size, 0, stride, pointer});
}
void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer)
{
    calls().push_back({arrayrec::Call::NormalPointer, type, 3, 0, stride, pointer});
}
void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    calls().push_back({arrayrec::Call::TexCoordPointer, type, size, 0, stride, pointer});
}
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    calls().push_back({arrayrec::Call::DrawElements, mode, count, type, 0, indices});
}

} // extern "C"
