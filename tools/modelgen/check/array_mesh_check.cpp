/*
 * Holds a vertex-array mesh's tables against its expectation row and returns each failed fact as
 * one line prefixed with the mesh's name. checkArrayMesh first checks the table sizes and the
 * index range. Only when those hold do the value, telling-row and per-mesh fact checks run, since
 * they index the tables by vertex. All checks add to one Report, whose failures are the result.
 * The helpers at the end serve the expectation rows' own fact functions.
 */
#include "array_mesh_check.h"

#include "../stored.h"

#include <algorithm>
#include <cstdio>

namespace mg {

namespace {

// Values that are not the float of a four-decimal number.
int notStored(const std::vector<double>& table)
{
    int bad = 0;
    for (double v : table)
        bad += !(storedValue(v) == v) || (v == 0 && std::signbit(v));
    return bad;
}

bool indicesInRange(const std::vector<unsigned>& indices, std::size_t n)
{
    return std::all_of(indices.begin(), indices.end(), [&](unsigned i) { return i < n; });
}

// The table sizes; false when the tables cannot be read further.
bool sizes(const ArrayMeshExpect& e, const ArrayMesh& m, Report& rep)
{
    rep.equal(long(m.indices.size()), e.indices, "indices");
    rep.equal(long(m.positions.size()), 3 * e.vertices, e.positions + " values");
    if (e.shapeB)
        rep.equal(long(m.shapeB.size()), 3 * e.vertices, "shape B values");
    else
        rep.expect(m.shapeB.empty(), "has a second shape");
    rep.equal(long(m.normals.size()), 3 * e.vertices, "normal values");
    rep.equal(long(m.texcoords.size()), 2 * e.vertices, "texture coordinate values");
    // Any failed size, or an index at or past the vertex count, stops the later checks; for
    // example, 762 vertices allow indices 0 to 761.
    if (!rep.failures.empty() || !indicesInRange(m.indices, e.vertices)) {
        rep.expect(false, "tables cannot be read further");
        return false;
    }
    return true;
}

// Every value the float of a four-decimal number, never -0.
void storedValues(const ArrayMeshExpect& e, const ArrayMesh& m, Report& rep)
{
    rep.equal(notStored(m.positions), 0, e.positions + " values that are not four-decimal floats");
    // When no second shape is expected, the table was already required to be empty, so this counts
    // nothing.
    rep.equal(notStored(m.shapeB), 0, "shape B values that are not four-decimal floats");
    rep.equal(notStored(m.normals), 0, "normal values that are not four-decimal floats");
    rep.equal(notStored(m.texcoords), 0, "texture values that are not four-decimal floats");
}

// The telling rows, exact.
void tellingRows(const ArrayMeshExpect& e, const ArrayMesh& m, Report& rep)
{
    for (const ArrayTellingRow& t : e.telling) {
        const std::string w = "vertex " + std::to_string(t.vertex);
        const struct {
            const std::vector<double>& stated;
            const std::vector<double>& table;
            std::string name;
        } rows[3] = {{t.position, m.positions, e.positions}, {t.shapeB, m.shapeB, "shape B"}, {t.normal, m.normals, "normal"}};
        for (const auto& r : rows)
            for (std::size_t c = 0; c < r.stated.size(); ++c) {
                const double v = r.table[3 * t.vertex + c];
                rep.expect(v == storedValue(r.stated[c]),
                           w + " " + r.name + " " + "xyz"[c] + " is " + shown(v) + ", not " + shown(r.stated[c]));
            }
        if (!t.texcoord.empty())
            rep.expect(m.texcoords[2 * t.vertex] == storedValue(t.texcoord[0]) &&
                           m.texcoords[2 * t.vertex + 1] == storedValue(t.texcoord[1]),
                       w + " texture coordinate is not (" + shown(t.texcoord[0]) + ", " + shown(t.texcoord[1]) + ")");
    }
}

} // namespace

std::vector<std::string> checkArrayMesh(const ArrayMeshExpect& e, const ArrayMesh& m)
{
    Report rep;
    if (sizes(e, m, rep)) {
        storedValues(e, m, rep);
        tellingRows(e, m, rep);
        // The mesh's own facts run only here, once the sizes and the index range have held, as
        // their declaration requires.
        e.facts(m, rep);
    }
    // Every failure is prefixed with the mesh's name, so lines from several meshes stay apart.
    for (std::string& f : rep.failures)
        f = e.name + " " + f;
    return rep.failures;
}

std::string shown(double v)
{
    char buf[64];
    // For example, 0.5 shows as 0.5 and 1234567 as 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

Mesh meshOf(const std::vector<double>& positions, const std::vector<unsigned>& indices)
{
    Mesh m;
    // Values past the last whole triple are dropped: seven values give two positions.
    for (std::size_t v = 0; v + 2 < positions.size(); v += 3)
        m.pos.push_back({positions[v], positions[v + 1], positions[v + 2]});
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        m.tri.push_back({int(indices[i]), int(indices[i + 1]), int(indices[i + 2])});
    return m;
}

std::vector<int> notFacingOut(const Mesh& m)
{
    std::vector<int> out;
    for (std::size_t t = 0; t < m.tri.size(); ++t)
        if (!facesOut(m, m.tri[t]))
            out.push_back(int(t));
    return out;
}

std::string listed(const std::vector<int>& v, std::size_t most)
{
    std::string s;
    // With the default of eight, the numbers 1 to 10 give "1, 2, 3, 4, 5, 6, 7, 8, ..."; an empty
    // list gives an empty string.
    for (std::size_t i = 0; i < v.size() && i < most; ++i)
        s += (i ? ", " : "") + std::to_string(v[i]);
    if (v.size() > most)
        s += ", ...";
    return s;
}

} // namespace mg
