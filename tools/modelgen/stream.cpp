/*
 * Turns a recorded call list into vertex rows and welds them by position. parseCalls clears rows
 * first and appends row by row, so a failure can leave some rows behind; analyse keeps the rows
 * and records each row's welded position.
 */
#include "stream.h"

namespace mg {

namespace {

constexpr unsigned kTriangles = 4; // GL_TRIANGLES

} // namespace

bool parseCalls(const std::vector<GlCall>& calls, std::vector<FRow>& rows, std::string& error)
{
    rows.clear();
    if (calls.size() < 2 || calls.front().kind != GlCall::Begin || calls.front().mode != kTriangles) {
        error = "the stream does not open with glBegin(GL_TRIANGLES)";
        return false;
    }
    if (calls.back().kind != GlCall::End) {
        error = "the stream does not close with glEnd()";
        return false;
    }
    // glBegin and glEnd take two calls: 11 calls leave 9, three rows.
    const std::size_t body = calls.size() - 2;
    if (body % 3 != 0) {
        error = "the calls between glBegin and glEnd do not form whole rows";
        return false;
    }
    static const GlCall::Kind order[3] = {GlCall::Normal, GlCall::TexCoord, GlCall::Vertex};
    for (std::size_t i = 0; i < body; i += 3) {
        FRow r{};
        for (int c = 0; c < 3; ++c)
            if (calls[1 + i + c].kind != order[c]) {
                error = "row " + std::to_string(i / 3) + " is not glNormal3f, glTexCoord2f, glVertex3f";
                return false;
            }
        for (int c = 0; c < 3; ++c) {
            // After glBegin at index 0, row i/3 has its normal at 1+i, texture coordinate at 2+i
            // and position at 3+i.
            r.n[c] = calls[1 + i].v[c];
            r.p[c] = calls[3 + i].v[c];
        }
        r.t[0] = calls[2 + i].v[0];
        r.t[1] = calls[2 + i].v[1];
        rows.push_back(r);
    }
    // Rows must form whole triangles: 6 rows pass, 4 fail.
    if (rows.size() % 3 != 0) {
        error = "the number of rows is not a multiple of 3";
        return false;
    }
    return true;
}

Analysis analyse(const std::vector<FRow>& rows)
{
    Analysis a;
    a.rows = rows;
    std::vector<Vec3> soup;
    soup.reserve(rows.size());
    for (const FRow& r : rows)
        soup.push_back({r.p[0], r.p[1], r.p[2]});
    a.mesh = weld(soup, 0, &a.cornerPos);
    return a;
}

} // namespace mg
