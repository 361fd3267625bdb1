// The checker of the vertex-array meshes (array_mesh_list.h): each mesh's constant tables
// held against its row of the expectation table (check/table/<stem>.cpp), as the models are
// held against theirs: table sizes, four-decimal values, telling rows, and the facts
// particular to the mesh.
#pragma once

#include "../array_mesh.h"
#include "../mesh.h"
#include "model_check.h"

#include <functional>
#include <string>
#include <vector>

namespace mg {

// A stated vertex: its values as decimals (empty: not stated), each met exactly by the
// stored value of the decimal.
struct ArrayTellingRow {
    int vertex;
    std::vector<double> position, shapeB, normal, texcoord;
};

struct ArrayMeshExpect {
    std::string name;                  // names every failure: "wave sphere"
    std::string positions = "position"; // what the position table is called: "base position", "shape A"
    int vertices = 0, indices = 0;
    bool shapeB = false; // a second shape of the same topology (the morph's)
    std::vector<ArrayTellingRow> telling;
    // The facts particular to the mesh, given tables of the stated sizes with every index
    // below the vertex count.
    std::function<void(const ArrayMesh&, Report&)> facts;
};

// The expectation table: a row per mesh of array_mesh_list.h.
#define MO_ARRAY_MESH(name, stem) ArrayMeshExpect expect##name();
#include "../array_mesh_list.h"
#undef MO_ARRAY_MESH

// Holds the tables against the mesh's expectations: the failed ones, one readable line
// each, naming the mesh and the fact; empty when the mesh holds.
std::vector<std::string> checkArrayMesh(const ArrayMeshExpect& expect, const ArrayMesh& mesh);

// Helpers shared by the meshes' rows.
// "%.6g" of the value, as the failures show numbers.
std::string shown(double v);
// Vertex v of a table of three values (x, y, z) or two (u, v) per vertex.
inline Vec3 at3(const std::vector<double>& t, int v) { return {t[3 * v], t[3 * v + 1], t[3 * v + 2]}; }
inline Vec2 at2(const std::vector<double>& t, int v) { return {t[2 * v], t[2 * v + 1]}; }
// The positions (three values a vertex) and the index list as a mesh.
Mesh meshOf(const std::vector<double>& positions, const std::vector<unsigned>& indices);
// Triangles not counter-clockwise seen from outside (the closed surface's winding).
std::vector<int> notFacingOut(const Mesh& m);
// The first `most` numbers, comma-separated, "..." after them when there are more.
std::string listed(const std::vector<int>& v, std::size_t most = 8);

} // namespace mg
