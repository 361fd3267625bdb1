// Test-only stand-in for the client-array calls a mesh drawing function may make: each
// call is recorded. Linking the meshes against it (and not against libGL) makes any other
// GL call fail to link.
#pragma once

#include <GL/gl.h>

#include <vector>

namespace arrayrec {

struct Call {
    enum Kind { EnableClientState, VertexPointer, NormalPointer, TexCoordPointer, DrawElements } kind;
    GLenum a = 0;         // the capability, the pointer's type or the draw mode
    GLint size = 0;       // components per element, or the draw's index count
    GLenum type = 0;      // the draw's index type
    GLsizei stride = 0;
    const void* pointer = nullptr;
    bool operator==(const Call& o) const
    {
        return kind == o.kind && a == o.a && size == o.size && type == o.type && stride == o.stride &&
               pointer == o.pointer;
    }
};

// Records the calls of one run of draw.
std::vector<Call> record(void (*draw)());

} // namespace arrayrec
