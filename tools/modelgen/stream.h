// What a model function sends: rows of normal, texture coordinate and position, read from
// its recorded GL calls, and the stream welded by position. Shared by the source writer
// (which keeps the rows it writes), the builders that weld as the checker does, and the
// checker.
#pragma once

#include "mesh.h"

#include <string>
#include <vector>

namespace mg {

// One vertex row as sent: normal, texture coordinate, position.
struct FRow {
    float n[3];
    float t[2];
    float p[3];
};

// One recorded call of a model function.
struct GlCall {
    enum Kind { Begin, End, Normal, TexCoord, Vertex } kind;
    unsigned mode = 0; // glBegin's mode
    float v[3] = {0, 0, 0};
};

// Reads the call grammar: glBegin(GL_TRIANGLES), then rows of exactly glNormal3f,
// glTexCoord2f, glVertex3f, then glEnd, nothing else. False with a reason otherwise.
bool parseCalls(const std::vector<GlCall>& calls, std::vector<FRow>& rows, std::string& error);

// The stream welded by position, with what the checks share.
struct Analysis {
    std::vector<FRow> rows;
    Mesh mesh;                  // welded positions (exact), triangles in stream order
    std::vector<int> cornerPos; // row -> welded position
    Vec3 n(std::size_t row) const { return {rows[row].n[0], rows[row].n[1], rows[row].n[2]}; }
    Vec2 t(std::size_t row) const { return {rows[row].t[0], rows[row].t[1]}; }
    Vec3 p(std::size_t row) const { return {rows[row].p[0], rows[row].p[1], rows[row].p[2]}; }
};
Analysis analyse(const std::vector<FRow>& rows);

} // namespace mg
