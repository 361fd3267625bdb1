// The machine piece as the build makes it: the grid of 16 rings of 32 segments over the
// finished positions and written normals of data/machine_piece_positions.txt, which
// `modelgen_author machine_piece` works out from data/machine_piece.txt.
#include "authored.h"
#include "builders.h"
#include "stored.h"

#include <stdexcept>

namespace mg {

namespace {

constexpr int kSegments = 32;
constexpr int kRings = 16;
// One position at each pole (rings 0 and 16) plus 32 for each of rings 1 to 15, so 2 + 15 * 32 =
// 482.
constexpr int kPositions = 2 + (kRings - 1) * kSegments;
const char* const kPositionsFile = "machine_piece_positions.txt";

// The finished positions and written normals as stored in the positions file.
struct Finished {
    std::vector<Vec3> pos, normal;
};

// Each "at" line gives ring, segment, position and normal; every one of the 482 grid positions
// must appear exactly once.
Finished readFinished(const ContentFile& f)
{
    Finished out{std::vector<Vec3>(kPositions), std::vector<Vec3>(kPositions)};
    std::vector<char> seen(kPositions, 0);
    for (const ContentLine* l : f.all("at")) {
        f.need(*l, 8);
        const double rd = l->number(0), sd = l->number(1);
        const int r = static_cast<int>(rd), s = static_cast<int>(sd);
        const bool pole = r == 0 || r == kRings;
        // Comparing rd and sd with their truncated ints rejects fractional ring or segment
        // numbers; a pole takes only segment 0.
        if (rd != r || sd != s || r < 0 || r > kRings || s < 0 || s >= kSegments || (pole && s != 0))
            f.fail(*l, "no such grid position");
        const int i = machinePieceIndex(r, s);
        if (seen[i])
            f.fail(*l, "position given twice");
        seen[i] = 1;
        out.pos[i] = {l->number(2), l->number(3), l->number(4)};
        out.normal[i] = {l->number(5), l->number(6), l->number(7)};
        if (std::fabs(length(out.normal[i]) - 1) > 0.0002)
            f.fail(*l, "the normal is not of unit length");
    }
    for (int i = 0; i < kPositions; ++i)
        if (!seen[i])
            throw std::runtime_error(f.path() + ": expected all " + std::to_string(kPositions) + " grid positions");
    return out;
}


} // namespace

int machinePieceIndex(int r, int s)
{
    // Rings 1 to 15 hold 32 positions each after pole 0, e.g. r = 2, s = 5 gives 1 + 32 + 5 = 38;
    // r = 16 gives 481.
    return r == 0 ? 0 : r == kRings ? 1 + (kRings - 1) * kSegments : 1 + (r - 1) * kSegments + s;
}

Mesh machinePieceMesh(const std::vector<Vec3>& positions, std::vector<Vec2>* tex)
{
    Mesh mesh;
    mesh.pos = positions;
    const int last = static_cast<int>(mesh.pos.size()) - 1;
    // Segments wrap modulo 32, so segment 31's neighbour s + 1 is segment 0 again; the far pole is
    // the last position, whatever the vector's size.
    auto at = [&](int r, int s) { return r == 0 ? 0 : r == kRings ? last : 1 + (r - 1) * kSegments + s % kSegments; };
    // v runs from 1.50424 at ring 0 down to -0.50576 at ring 16.
    auto v = [](int r) { return round4(2.01 * (1.0 - r / 16.0) - 0.50576); };
    // u takes the unwrapped column, so the seam at column 32 gets its own coordinate (1.52991)
    // although it shares positions with column 0.
    auto u = [](double c) { return round4(2.01 * c / 32.0 - 0.48009); };
    auto tri = [&](int r0, int s0, double c0, int r1, int s1, double c1, int r2, int s2, double c2) {
        mesh.tri.push_back({at(r0, s0), at(r1, s1), at(r2, s2)});
        if (tex)
            tex->insert(tex->end(), {{u(c0), v(r0)}, {u(c1), v(r1)}, {u(c2), v(r2)}});
    };
    // Each pole corner sits at column s + 0.5, halfway across its segment.
    for (int s = 0; s < kSegments; ++s)
        tri(0, 0, s + 0.5, 1, s, s, 1, s + 1, s + 1);
    for (int r = 1; r < kRings - 1; ++r)
        for (int s = 0; s < kSegments; ++s) {
            tri(r, s, s, r + 1, s, s, r + 1, s + 1, s + 1);
            tri(r, s, s, r + 1, s + 1, s + 1, r, s + 1, s + 1);
        }
    // The far pole's fan lists s + 1 before s, the reverse of the near pole's.
    for (int s = 0; s < kSegments; ++s)
        tri(kRings, 0, s + 0.5, kRings - 1, s + 1, s + 1, kRings - 1, s, s);
    return mesh;
}

Model buildMachinePiece(const std::string& dataDir)
{
    const ContentFile file(dataDir + "/" + kPositionsFile);
    checkMadeFrom(file, dataDir, "machine_piece");
    const Finished f = readFinished(file);
    Model model;
    model.mesh = machinePieceMesh(f.pos, &model.cornerTex);
    // Corner normals follow the triangles' corner order, as cornerTex does, each taken from its
    // position's written normal.
    for (const Tri& t : model.mesh.tri)
        for (int c : t)
            model.cornerNormal.push_back(f.normal[c]);
    return model;
}

} // namespace mg
