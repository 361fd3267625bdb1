#pragma once
// Every draw a test binary makes while a trace is on, with the GL state it was
// drawn in. The binary is linked with --wrap for glBegin, glEnd, glVertex3f,
// glVertex3d and glDrawElements (see CMakeLists.txt): the wrappers record and
// then call the real functions, so the frame is still drawn on Mesa.
#include <GL/gl.h>

#include <vector>

namespace drawtrace {

struct Draw {
    bool elements = false;  // glDrawElements; else a glBegin/glEnd batch
    GLenum mode = 0;
    int count = 0;  // vertices sent, or indices drawn
    const void* indices = nullptr;
    const void* vertexPointer = nullptr;  // client vertex array of a glDrawElements
    int texture = -1;  // index of the bound texture in g_ShowTextures, -1 for none of them
    bool blend = false, depthTest = false, cullFace = false;
    bool texGenS = false, texGenT = false, rescaleNormal = false;
    GLint blendSrc = 0, blendDst = 0;
    float colour[4] = {};
    double modelview[16] = {};
    double projection[16] = {};
};

// Starts recording (clearing what was recorded) and stops it.
void Start();
std::vector<Draw> Stop();
bool On();

}  // namespace drawtrace
