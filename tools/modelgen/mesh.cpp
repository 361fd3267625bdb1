/*
 * Provides the geometry shared by the model builder and checker: 3 x 3 matrices, triangle meshes
 * as positions plus index triples, and operations on them. Corner data such as normals and texture
 * coordinates is indexed 3·t + c, the order toRows emits. weld turns a triangle soup into such a
 * mesh, and edges feeds boundaryLoops. catmullClark and catmullClarkWeights describe one
 * subdivision step of a polygon cage, which triangulate turns back into triangles. splitEdge,
 * collapseEdge and compact edit a mesh in place, and leastChange finds the smallest adjustment
 * meeting linear conditions.
 */
#include "mesh.h"

#include <algorithm>
#include <map>
#include <set>
#include <numeric>
#include <stdexcept>
#include <tuple>

namespace mg {

// The result lies in [0, 180]; a zero vector gives 0, since atan2(0, 0) is 0.
double angleDeg(Vec3 a, Vec3 b)
{
    // atan2 of |a x b| and a.b stays accurate for tiny angles.
    return std::atan2(length(cross(a, b)), dot(a, b)) * 180.0 / M_PI;
}

Mat3 operator*(const Mat3& a, const Mat3& b)
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = 0;
            for (int k = 0; k < 3; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
        }
    return r;
}

Mat3 scaleMat(double sx, double sy, double sz)
{
    // Only the diagonal is set; the other entries are whatever Mat3's default construction leaves.
    Mat3 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

Mat3 rotXDeg(double deg) { return rotAxisDeg({1, 0, 0}, deg); }

Mat3 rotAxisDeg(Vec3 axis, double deg)
{
    // The axis is normalized, so any non-zero length works; with column vectors, 90 degrees about
    // (0, 0, 1) takes (1, 0, 0) to (0, 1, 0), counter-clockwise seen from the axis tip.
    const Vec3 k = normalized(axis);
    const double a = deg * M_PI / 180.0, c = std::cos(a), s = std::sin(a), t = 1 - c;
    Mat3 r;
    r.m[0][0] = t * k.x * k.x + c;
    r.m[0][1] = t * k.x * k.y - s * k.z;
    r.m[0][2] = t * k.x * k.z + s * k.y;
    r.m[1][0] = t * k.x * k.y + s * k.z;
    r.m[1][1] = t * k.y * k.y + c;
    r.m[1][2] = t * k.y * k.z - s * k.x;
    r.m[2][0] = t * k.x * k.z - s * k.y;
    r.m[2][1] = t * k.y * k.z + s * k.x;
    r.m[2][2] = t * k.z * k.z + c;
    return r;
}

Mat3 transpose(const Mat3& a)
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[j][i];
    return r;
}

double determinant(const Mat3& a)
{
    const auto& m = a.m;
    // Cofactor expansion along the first row.
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Mat3 inverse(const Mat3& a)
{
    // The transposed cofactors over the determinant.
    const auto& m = a.m;
    const double d = determinant(a);
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cyclic index pairs give each cofactor its sign without a (-1)^(i+j) factor, and
            // reading row j, column i transposes; a singular matrix makes d zero and the entries
            // infinite or NaN, with no check.
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            r.m[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / d;
        }
    return r;
}

Mat3 permuteMat(int c0, double s0, int c1, double s1, int c2, double s2)
{
    Mat3 r;
    // Every entry is zeroed first, so row i holds only s_i in column c_i: with column vectors,
    // permuteMat(2, 1, 0, -1, 1, 1) sends (x, y, z) to (z, -x, y).
    for (auto& row : r.m)
        for (double& v : row)
            v = 0;
    r.m[0][c0] = s0;
    r.m[1][c1] = s1;
    r.m[2][c2] = s2;
    return r;
}

std::vector<Row> toRows(const Model& model)
{
    std::vector<Row> rows;
    rows.reserve(model.mesh.tri.size() * 3);
    for (std::size_t t = 0; t < model.mesh.tri.size(); ++t)
        for (int c = 0; c < 3; ++c) {
            // cornerNormal and cornerTex need three entries per triangle, in the same corner order
            // as tri.
            const std::size_t k = 3 * t + c;
            rows.push_back({model.cornerNormal[k], model.cornerTex[k], model.mesh.pos[model.mesh.tri[t][c]]});
        }
    return rows;
}

Mesh weld(const std::vector<Vec3>& soup, double eps, std::vector<int>* sourceToWelded)
{
    Mesh mesh;
    std::vector<int> map(soup.size());
    // eps <= 0 merges only exactly equal positions through a sorted map; a positive eps takes the
    // first kept position closer than eps on every axis, a linear scan per point, so the result
    // depends on input order.
    if (eps <= 0) {
        std::map<std::tuple<double, double, double>, int> index;
        for (std::size_t i = 0; i < soup.size(); ++i) {
            // +0 and -0 are one position.
            const auto key = std::make_tuple(soup[i].x + 0.0, soup[i].y + 0.0, soup[i].z + 0.0);
            auto [it, fresh] = index.emplace(key, static_cast<int>(mesh.pos.size()));
            if (fresh)
                mesh.pos.push_back(soup[i]);
            map[i] = it->second;
        }
    } else {
        for (std::size_t i = 0; i < soup.size(); ++i) {
            int found = -1;
            for (std::size_t j = 0; j < mesh.pos.size() && found < 0; ++j) {
                const Vec3 d = soup[i] - mesh.pos[j];
                if (std::fabs(d.x) < eps && std::fabs(d.y) < eps && std::fabs(d.z) < eps)
                    found = static_cast<int>(j);
            }
            if (found < 0) {
                found = static_cast<int>(mesh.pos.size());
                mesh.pos.push_back(soup[i]);
            }
            map[i] = found;
        }
    }
    // Each consecutive triple of the soup makes one triangle; one or two trailing points are
    // welded but form none.
    for (std::size_t t = 0; t + 2 < soup.size(); t += 3)
        mesh.tri.push_back({map[t], map[t + 1], map[t + 2]});
    if (sourceToWelded)
        *sourceToWelded = std::move(map);
    return mesh;
}

std::vector<Edge> edges(const Mesh& mesh)
{
    std::map<std::pair<int, int>, Edge> byKey;
    for (const Tri& t : mesh.tri)
        for (int c = 0; c < 3; ++c) {
            const int a = t[c], b = t[(c + 1) % 3];
            if (a == b)
                continue;
            // Keyed by the sorted pair; forward counts uses running from the smaller index to the
            // larger, backward the other way, so a consistently wound interior edge ends with 1
            // and 1; edges with equal ends are not counted.
            Edge& e = byKey.try_emplace({std::min(a, b), std::max(a, b)}, Edge{std::min(a, b), std::max(a, b)})
                          .first->second;
            (a < b ? e.forward : e.backward)++;
        }
    std::vector<Edge> out;
    out.reserve(byKey.size());
    for (auto& kv : byKey)
        out.push_back(kv.second);
    return out;
}

bool solveLinear(std::vector<std::vector<double>>& a, std::vector<double>& b)
{
    const std::size_t n = b.size();
    // Gaussian elimination with partial pivoting, in place: on success b holds the solution and a
    // is upper triangular; a pivot below 1e-12 in absolute size returns false with both partly
    // reduced.
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c]))
                p = r;
        if (std::fabs(a[p][c]) < 1e-12)
            return false;
        std::swap(a[c], a[p]);
        std::swap(b[c], b[p]);
        for (std::size_t r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            if (f == 0)
                continue;
            for (std::size_t k = c; k < n; ++k)
                a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    for (std::size_t c = n; c-- > 0;) {
        for (std::size_t k = c + 1; k < n; ++k)
            b[c] -= a[c][k] * b[k];
        b[c] /= a[c][c];
    }
    return true;
}

std::vector<std::vector<int>> boundaryLoops(const Mesh& mesh)
{
    // Directed boundary edges: a triangle's edge a -> b with no use in either other way.
    std::multimap<int, int> next;
    for (const Edge& e : edges(mesh)) {
        // An edge used once in total is a boundary edge; edges used two or more times are dropped.
        if (e.forward + e.backward != 1)
            continue;
        if (e.forward)
            next.emplace(e.a, e.b);
        else
            next.emplace(e.b, e.a);
    }
    std::vector<std::vector<int>> loops;
    // Each loop starts at the smallest remaining start vertex and follows outgoing edges until it
    // returns to it, without repeating it at the end; if the chain breaks, the loop is kept open,
    // and where a vertex has two outgoing edges the other one starts a later loop.
    while (!next.empty()) {
        auto it = next.begin();
        const int start = it->first;
        std::vector<int> loop{start};
        int at = it->second;
        next.erase(it);
        while (at != start) {
            loop.push_back(at);
            auto n = next.find(at);
            if (n == next.end())
                break;
            at = n->second;
            next.erase(n);
        }
        loops.push_back(std::move(loop));
    }
    return loops;
}

int components(const Mesh& mesh)
{
    std::vector<int> parent(mesh.pos.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Union-find with path halving.
    auto find = [&](int x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    std::vector<char> used(mesh.pos.size(), 0);
    for (const Tri& t : mesh.tri) {
        for (int c = 0; c < 3; ++c)
            used[t[c]] = 1;
        parent[find(t[1])] = find(t[0]);
        parent[find(t[2])] = find(t[0]);
    }
    // Only positions used by some triangle count, so unused positions add no component; a mesh
    // without triangles gives 0.
    int n = 0;
    for (std::size_t i = 0; i < parent.size(); ++i)
        if (used[i] && find(static_cast<int>(i)) == static_cast<int>(i))
            ++n;
    return n;
}

double signedVolume(const Mesh& mesh)
{
    double v = 0;
    // Signed volumes of tetrahedra from the origin to each triangle; for a closed mesh the origin
    // cancels, and counter-clockwise winding seen from outside makes the total positive.
    for (const Tri& t : mesh.tri)
        v += dot(mesh.pos[t[0]], cross(mesh.pos[t[1]], mesh.pos[t[2]]));
    return v / 6.0;
}

double triangleArea(const Mesh& mesh, const Tri& t)
{
    return 0.5 * length(cross(mesh.pos[t[1]] - mesh.pos[t[0]], mesh.pos[t[2]] - mesh.pos[t[0]]));
}

double surfaceArea(const Mesh& mesh)
{
    double a = 0;
    for (const Tri& t : mesh.tri)
        a += triangleArea(mesh, t);
    return a;
}

Vec3 volumeCentroid(const Mesh& mesh)
{
    // Sum over the tetrahedra from the origin, weighted by their signed volumes.
    Vec3 c;
    double v = 0;
    for (const Tri& t : mesh.tri) {
        const Vec3 a = mesh.pos[t[0]], b = mesh.pos[t[1]], d = mesh.pos[t[2]];
        const double tv = dot(a, cross(b, d)) / 6.0;
        c = c + (a + b + d) * (tv / 4.0);
        v += tv;
    }
    // When the signed volumes sum to zero, the weighted sum is returned unscaled.
    return v != 0 ? c * (1.0 / v) : c;
}

std::vector<Vec3> areaWeightedNormalSums(const Mesh& mesh)
{
    std::vector<Vec3> sum(mesh.pos.size());
    for (const Tri& t : mesh.tri) {
        // The unnormalized cross product is twice the triangle's area along its normal, so each
        // vertex's sum weights its triangles by area; the sums are not normalized.
        const Vec3 n = cross(mesh.pos[t[1]] - mesh.pos[t[0]], mesh.pos[t[2]] - mesh.pos[t[0]]);
        for (int k = 0; k < 3; ++k)
            sum[t[k]] = sum[t[k]] + n;
    }
    return sum;
}

std::vector<Vec3> angleWeightedNormals(const Mesh& mesh, const Mat3& positionMap,
                                       const std::vector<int>* cornerRegion, const Mat3& outputMap)
{
    std::vector<Vec3> p(mesh.pos.size());
    // Normals are measured on positions after positionMap and are mapped by outputMap only after
    // normalizing.
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = positionMap(mesh.pos[i]);
    std::map<std::pair<int, int>, Vec3> sums; // (position, region) -> weighted sum
    for (std::size_t t = 0; t < mesh.tri.size(); ++t) {
        const Tri& tr = mesh.tri[t];
        const Vec3 fn = normalized(cross(p[tr[1]] - p[tr[0]], p[tr[2]] - p[tr[0]]));
        for (int c = 0; c < 3; ++c) {
            const Vec3 e1 = p[tr[(c + 1) % 3]] - p[tr[c]];
            const Vec3 e2 = p[tr[(c + 2) % 3]] - p[tr[c]];
            // Each triangle adds its unit normal weighted by its angle at the corner, in radians.
            const double angle = std::atan2(length(cross(e1, e2)), dot(e1, e2));
            const int region = cornerRegion ? (*cornerRegion)[3 * t + c] : 0;
            // Keyed by (position, region): corners at one position but in different regions get
            // separate normals; with no cornerRegion every corner is region 0 and the mesh is
            // smooth throughout.
            Vec3& s = sums[{tr[c], region}];
            s = s + fn * angle;
        }
    }
    std::vector<Vec3> out(mesh.tri.size() * 3);
    for (std::size_t t = 0; t < mesh.tri.size(); ++t)
        for (int c = 0; c < 3; ++c) {
            const int region = cornerRegion ? (*cornerRegion)[3 * t + c] : 0;
            out[3 * t + c] = outputMap(normalized(sums[{mesh.tri[t][c], region}]));
        }
    return out;
}

std::vector<Tri> convexHull(const std::vector<Vec3>& pts)
{
    const int n = static_cast<int>(pts.size());
    // Fewer than four points give no hull.
    if (n < 4)
        return {};
    // A first tetrahedron of points far apart.
    int a = 0, b = 0;
    for (int i = 1; i < n; ++i)
        if (pts[i].x < pts[a].x)
            a = i;
    for (int i = 0; i < n; ++i)
        if (length(pts[i] - pts[a]) > length(pts[b] - pts[a]))
            b = i;
    int c = -1;
    double best = 0;
    for (int i = 0; i < n; ++i) {
        const double area = length(cross(pts[b] - pts[a], pts[i] - pts[a]));
        if (area > best) {
            best = area;
            c = i;
        }
    }
    int d = -1;
    best = 0;
    for (int i = 0; c >= 0 && i < n; ++i) {
        const double vol = std::fabs(dot(cross(pts[b] - pts[a], pts[c] - pts[a]), pts[i] - pts[a]));
        if (vol > best) {
            best = vol;
            d = i;
        }
    }
    // c or d stays -1 when the points are collinear or coplanar, which also gives no hull.
    if (d < 0)
        return {};
    // The tolerance scales with the first edge's length; a point no more than eps above every face
    // counts as inside and is skipped.
    const double eps = 1e-9 * (1 + length(pts[b] - pts[a]));
    std::vector<Tri> faces;
    auto above = [&](const Tri& f, Vec3 p) {
        return dot(normalized(cross(pts[f[1]] - pts[f[0]], pts[f[2]] - pts[f[0]])), p - pts[f[0]]);
    };
    for (Tri f : std::vector<Tri>{{a, b, c}, {a, c, d}, {a, d, b}, {b, d, c}}) {
        // The fourth point is the one not in f; a face it lies above is flipped, so all four faces
        // wind counter-clockwise seen from outside.
        const int other = a + b + c + d - f[0] - f[1] - f[2];
        if (above(f, pts[other]) > 0)
            std::swap(f[1], f[2]);
        faces.push_back(f);
    }
    // Points are added in index order; the returned triangles index pts directly, and points left
    // inside are simply not referenced.
    for (int i = 0; i < n; ++i) {
        if (i == a || i == b || i == c || i == d)
            continue;
        std::vector<char> visible(faces.size(), 0);
        bool any = false;
        for (std::size_t f = 0; f < faces.size(); ++f)
            if (above(faces[f], pts[i]) > eps)
                visible[f] = any = true;
        if (!any)
            continue;
        // Horizon: edges of visible faces whose reverse belongs to no visible face.
        std::map<std::pair<int, int>, int> edgeCount;
        for (std::size_t f = 0; f < faces.size(); ++f)
            if (visible[f])
                for (int k = 0; k < 3; ++k)
                    edgeCount[{faces[f][k], faces[f][(k + 1) % 3]}]++;
        std::vector<Tri> kept;
        for (std::size_t f = 0; f < faces.size(); ++f)
            if (!visible[f])
                kept.push_back(faces[f]);
        // A directed edge of a visible face whose reverse belongs to no visible face lies on the
        // horizon; joining it to i keeps the winding of the face it came from.
        for (auto& kv : edgeCount)
            if (!edgeCount.count({kv.first.second, kv.first.first}))
                kept.push_back({kv.first.first, kv.first.second, i});
        faces = std::move(kept);
    }
    return faces;
}

double depthInHull(const std::vector<Vec3>& pts, const std::vector<Tri>& hull, Vec3 p)
{
    double depth = 1e300;
    for (const Tri& f : hull) {
        const Vec3 n = normalized(cross(pts[f[1]] - pts[f[0]], pts[f[2]] - pts[f[0]]));
        // Each term is p's distance below a face plane, so the result is positive inside, negative
        // outside and 1e300 for an empty hull.
        depth = std::min(depth, dot(n, pts[f[0]] - p));
    }
    return depth;
}

PolyMesh catmullClark(const PolyMesh& cage)
{
    const int nv = static_cast<int>(cage.pos.size());
    const int nf = static_cast<int>(cage.faces.size());
    // Edge table with the faces on each side.
    std::map<std::pair<int, int>, int> edgeIndex;
    std::vector<std::pair<int, int>> edgeEnds;
    std::vector<std::vector<int>> edgeFaces;
    for (int f = 0; f < nf; ++f) {
        const auto& face = cage.faces[f];
        for (std::size_t c = 0; c < face.size(); ++c) {
            const int a = face[c], b = face[(c + 1) % face.size()];
            auto [it, fresh] = edgeIndex.emplace(std::make_pair(std::min(a, b), std::max(a, b)),
                                                 static_cast<int>(edgeEnds.size()));
            if (fresh) {
                edgeEnds.push_back({a, b});
                edgeFaces.emplace_back();
            }
            edgeFaces[it->second].push_back(f);
        }
    }
    const int ne = static_cast<int>(edgeEnds.size());
    PolyMesh out;
    // Output layout: indices below nv are the moved cage points, the next ne are edge points in
    // first-seen order, and the last nf are face points.
    out.pos.resize(nv + ne + nf);
    // Face points.
    std::vector<Vec3> facePoint(nf);
    for (int f = 0; f < nf; ++f) {
        Vec3 s;
        for (int i : cage.faces[f])
            s = s + cage.pos[i];
        facePoint[f] = s * (1.0 / cage.faces[f].size());
        out.pos[nv + ne + f] = facePoint[f];
    }
    // Edge points: the average of the two ends and the two face points.
    std::vector<Vec3> edgeMid(ne);
    for (int e = 0; e < ne; ++e) {
        const Vec3 a = cage.pos[edgeEnds[e].first], b = cage.pos[edgeEnds[e].second];
        edgeMid[e] = (a + b) * 0.5;
        Vec3 s = a + b;
        for (int f : edgeFaces[e])
            s = s + facePoint[f];
        // With two faces this is the mean of both ends and both face points; an edge on one face
        // averages three points, (a + b + F) / 3.
        out.pos[nv + e] = s * (1.0 / (2 + edgeFaces[e].size()));
    }
    // Vertex points: (F + 2R + (n - 3) P) / n.
    std::vector<Vec3> fsum(nv), rsum(nv);
    std::vector<int> nFaces(nv, 0), nEdges(nv, 0);
    for (int f = 0; f < nf; ++f)
        for (int i : cage.faces[f]) {
            fsum[i] = fsum[i] + facePoint[f];
            nFaces[i]++;
        }
    for (int e = 0; e < ne; ++e)
        for (int i : {edgeEnds[e].first, edgeEnds[e].second}) {
            rsum[i] = rsum[i] + edgeMid[e];
            nEdges[i]++;
        }
    for (int i = 0; i < nv; ++i) {
        // Points on no edge or face are copied unchanged.
        if (nEdges[i] == 0 || nFaces[i] == 0) {
            out.pos[i] = cage.pos[i];
            continue;
        }
        // n is the edge count while F averages over the faces, and the two differ on a boundary; a
        // valence-4 point becomes (F + 2R + P) / 4.
        const double n = nEdges[i];
        const Vec3 F = fsum[i] * (1.0 / nFaces[i]);
        const Vec3 R = rsum[i] * (1.0 / nEdges[i]);
        out.pos[i] = (F + R * 2.0 + cage.pos[i] * (n - 3)) * (1.0 / n);
    }
    for (int f = 0; f < nf; ++f) {
        const auto& face = cage.faces[f];
        const std::size_t n = face.size();
        for (std::size_t c = 0; c < n; ++c) {
            const int prev = face[(c + n - 1) % n], cur = face[c], nxt = face[(c + 1) % n];
            const int ePrev = edgeIndex.at({std::min(prev, cur), std::max(prev, cur)});
            const int eNext = edgeIndex.at({std::min(cur, nxt), std::max(cur, nxt)});
            // Each n-sided face becomes n quads (face point, previous edge point, corner, next
            // edge point), keeping the face's winding.
            out.faces.push_back({nv + ne + f, nv + ePrev, cur, nv + eNext});
        }
    }
    return out;
}

CatmullClarkWeights catmullClarkWeights(const std::vector<std::vector<int>>& faces)
{
    // Each subdivided point as weights on cage points: face points weigh their corners equally,
    // and edge points put a quarter on each end plus a quarter of each adjacent face's weights,
    // which sum to 1 only with two faces.
    CatmullClarkWeights st;
    std::map<std::pair<int, int>, std::vector<int>> edgeFaces;
    std::map<int, std::vector<int>> pointFaces;
    std::map<int, std::set<int>> neighbours;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        std::map<int, double> w;
        for (int p : faces[f])
            w[p] += 1.0 / faces[f].size();
        st.face.push_back(w);
        for (std::size_t c = 0; c < faces[f].size(); ++c) {
            const int a = faces[f][c], b = faces[f][(c + 1) % faces[f].size()];
            edgeFaces[{std::min(a, b), std::max(a, b)}].push_back(static_cast<int>(f));
            pointFaces[a].push_back(static_cast<int>(f));
            neighbours[a].insert(b);
            neighbours[b].insert(a);
        }
    }
    for (const auto& [e, fs] : edgeFaces) {
        std::map<int, double> w{{e.first, 0.25}, {e.second, 0.25}};
        for (int f : fs)
            for (const auto& [q, v] : st.face[f])
                w[q] += 0.25 * v;
        st.edge[e] = w;
    }
    for (const auto& [p, fs] : pointFaces) {
        const double n = fs.size();
        // n counts the corners at p; with as many neighbours as faces this matches catmullClark's
        // vertex point, e.g. a point on four quads keeps 1/4 + 4·(1/4)/16 + 4/16 = 9/16 of itself.
        std::map<int, double> w{{p, (n - 3) / n}};
        for (int f : fs)
            for (const auto& [q, v] : st.face[f])
                w[q] += v / (n * n);
        for (int q : neighbours[p]) {
            w[p] += 1 / (n * n);
            w[q] += 1 / (n * n);
        }
        st.vertex[p] = w;
    }
    return st;
}

Mesh triangulate(const PolyMesh& poly)
{
    Mesh m;
    m.pos = poly.pos;
    // Each n-gon becomes a fan of n - 2 triangles from its first corner, in the face's winding.
    for (const auto& f : poly.faces)
        for (std::size_t c = 1; c + 1 < f.size(); ++c)
            m.tri.push_back({f[0], f[c], f[c + 1]});
    return m;
}

int splitEdge(Mesh& mesh, int a, int b, Vec3 p)
{
    const int n = static_cast<int>(mesh.pos.size());
    mesh.pos.push_back(p);
    const std::size_t count = mesh.tri.size();
    // Only triangles present before the call are scanned, so new halves are not split again; both
    // halves keep the original winding, and each triangle splits at most once.
    for (std::size_t t = 0; t < count; ++t) {
        Tri tr = mesh.tri[t];
        for (int c = 0; c < 3; ++c) {
            const int u = tr[c], v = tr[(c + 1) % 3];
            if ((u == a && v == b) || (u == b && v == a)) {
                const int w = tr[(c + 2) % 3];
                mesh.tri[t] = {u, n, w};
                mesh.tri.push_back({n, v, w});
                break;
            }
        }
    }
    return n;
}

void collapseEdge(Mesh& mesh, int a, int b, Vec3 p)
{
    // b's position stays in pos unreferenced until compact; triangles that had both a and b
    // collapse and are dropped.
    mesh.pos[a] = p;
    std::vector<Tri> kept;
    kept.reserve(mesh.tri.size());
    for (Tri t : mesh.tri) {
        for (int& i : t)
            if (i == b)
                i = a;
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
            kept.push_back(t);
    }
    mesh.tri = std::move(kept);
}

namespace {

std::vector<double> leastChangeOnce(const std::vector<std::vector<double>>& rows, const std::vector<double>& values)
{
    // x = R^T y with (R R^T + e) y = values, by elimination with partial pivoting; the tiny
    // ridge e settles conditions that depend on one another at their least-squares compromise.
    const std::size_t m = rows.size(), n = m ? rows[0].size() : 0;
    // g holds the Gram matrix R Rᵀ with values as an extra column.
    std::vector<std::vector<double>> g(m, std::vector<double>(m + 1, 0));
    double scale = 0;
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j < m; ++j)
            for (std::size_t k = 0; k < n; ++k)
                g[i][j] += rows[i][k] * rows[j][k];
        g[i][m] = values[i];
        scale = std::max(scale, g[i][i]);
    }
    // With no rows or only zero rows, the zero vector of length n is returned.
    if (scale == 0)
        return std::vector<double>(n, 0);
    for (std::size_t i = 0; i < m; ++i)
        g[i][i] += 1e-14 * scale;
    // A condition that (nearly) repeats the ones before it adds nothing: its pivot is left
    // out rather than divided by, so that a repeat that asks a little more cannot blow up.
    std::vector<char> dropped(m, 0);
    // Gauss-Jordan: rows above and below are cleared, so each kept pivot ends alone in its column
    // and y is read off directly.
    for (std::size_t c = 0; c < m; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < m; ++r)
            if (std::fabs(g[r][c]) > std::fabs(g[pivot][c]))
                pivot = r;
        std::swap(g[c], g[pivot]);
        if (std::fabs(g[c][c]) <= 1e-10 * scale) {
            dropped[c] = 1;
            continue;
        }
        for (std::size_t r = 0; r < m; ++r)
            if (r != c) {
                const double f = g[r][c] / g[c][c];
                for (std::size_t k = c; k <= m; ++k)
                    g[r][k] -= f * g[c][k];
            }
    }
    std::vector<double> x(n, 0);
    for (std::size_t i = 0; i < m; ++i) {
        if (dropped[i])
            continue;
        // Row swaps move equations, not columns, so y for column i pairs with rows[i]; dropped
        // columns add nothing to x.
        const double y = g[i][m] / g[i][i];
        for (std::size_t k = 0; k < n; ++k)
            x[k] += rows[i][k] * y;
    }
    return x;
}

} // namespace

std::vector<double> leastChange(const std::vector<std::vector<double>>& rows, const std::vector<double>& values)
{
    // Solved twice: the second time for what the first left over, which takes back most of
    // what the ridge cost conditions that are independent but nearly not.
    std::vector<double> x = leastChangeOnce(rows, values);
    // rest is what R x still misses of values.
    std::vector<double> rest = values;
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t k = 0; k < x.size(); ++k)
            rest[i] -= rows[i][k] * x[k];
    const std::vector<double> more = leastChangeOnce(rows, rest);
    for (std::size_t k = 0; k < x.size(); ++k)
        x[k] += more[k];
    return x;
}

std::vector<int> compact(Mesh& mesh)
{
    std::vector<int> map(mesh.pos.size(), -1);
    std::vector<Vec3> pos;
    // Positions are renumbered in order of first use by the triangles; the returned map gives each
    // old index its new one, or -1 when unused.
    for (Tri& t : mesh.tri)
        for (int& i : t) {
            if (map[i] < 0) {
                map[i] = static_cast<int>(pos.size());
                pos.push_back(mesh.pos[i]);
            }
            i = map[i];
        }
    mesh.pos = std::move(pos);
    return map;
}


double distanceToTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c)
{
    const Vec3 n = cross(b - a, c - a);
    const double nn = dot(n, n);
    const double h = dot(p - a, n) / nn;
    const Vec3 q = p - n * h; // p projected onto the plane
    // Inside when q lies on the inner side of every edge.
    const bool inside = dot(cross(b - a, q - a), n) >= 0 && dot(cross(c - b, q - b), n) >= 0 &&
                        dot(cross(a - c, q - c), n) >= 0;
    if (inside)
        return length(p - q);
    // Outside the triangle the nearest point lies on an edge; each edge gives the nearest point of
    // its segment, with the parameter clamped to [0, 1].
    auto seg = [&](Vec3 u, Vec3 v) {
        const Vec3 d = v - u;
        const double t = std::clamp(dot(p - u, d) / dot(d, d), 0.0, 1.0);
        return length(p - (u + d * t));
    };
    return std::min({seg(a, b), seg(b, c), seg(c, a)});
}

double windingNumber(const Mesh& mesh, Vec3 p)
{
    double solid = 0;
    for (const Tri& t : mesh.tri) {
        const Vec3 a = mesh.pos[t[0]] - p, b = mesh.pos[t[1]] - p, c = mesh.pos[t[2]] - p;
        const double la = length(a), lb = length(b), lc = length(c);
        // The signed solid angle of the triangle seen from p, as twice the atan2 of the triple
        // product over la·lb·lc plus the three dot-length products.
        solid += 2 * std::atan2(dot(a, cross(b, c)), la * lb * lc + dot(a, b) * lc + dot(b, c) * la + dot(c, a) * lb);
    }
    // For a closed mesh wound counter-clockwise from outside, this is about 1 inside and 0
    // outside.
    return solid / (4 * M_PI);
}

bool facesOut(const Mesh& mesh, const Tri& t)
{
    const Vec3 p0 = mesh.pos[t[0]], p1 = mesh.pos[t[1]], p2 = mesh.pos[t[2]];
    const Vec3 c = (p0 + p1 + p2) * (1.0 / 3.0), n = normalized(cross(p1 - p0, p2 - p0));
    // Steps 1e-4 along the normal both ways from the centroid: the front must read about 0 and the
    // back about 1, so an inward-facing triangle fails.
    return std::fabs(windingNumber(mesh, c + n * 1e-4)) < 0.5 && std::fabs(windingNumber(mesh, c - n * 1e-4) - 1) < 0.5;
}

} // namespace mg
