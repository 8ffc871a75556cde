/*
 * Collects vertices, triangle groups and bone weights, and turns them into the mesh, frame and
 * animation records of a model. The shapes all end in Vertex and Quad, either directly or through
 * Grid, and a vertex is known everywhere by its index in the shared arrays. Callers open a group
 * first, then add shapes to it and weigh the new vertices. Mesh, Bounds and BuildSkeleton read the
 * state of that moment, so they belong after the last shape and weight.
 */
#include "MeshBuilder.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace content {

int MeshBuilder::Group(int32_t material, bool translucent, int32_t secondValue) {
    TriangleGroup g;
    g.material = material;
    g.translucent = translucent ? 1 : 0;
    g.secondValue = secondValue;
    m_groups.push_back(g);
    return static_cast<int>(m_groups.size()) - 1;
}

// The three arrays grow together, so one index fits position, normal and texture coordinate.
int MeshBuilder::Vertex(V3 p, V3 n, float u, float v) {
    m_positions.push_back(p);
    m_normals.push_back(Normalised(n));
    m_uvs.push_back({u, v});
    return static_cast<int>(m_positions.size()) - 1;
}

void MeshBuilder::Triangle(int group, int a, int b, int c) {
    auto& idx = m_groups[group].indices;
    idx.push_back(a);
    idx.push_back(b);
    idx.push_back(c);
}

// Splits along the diagonal from a to c, so the corners must be given in order around the outline.
void MeshBuilder::Quad(int group, int a, int b, int c, int d) {
    Triangle(group, a, b, c);
    Triangle(group, a, c, d);
}

// Calls f five times per vertex, once for the point and four times for the slopes, so f must give
// the same result for the same input and cover the full range 0..1.
int MeshBuilder::Grid(int group, int cols, int rows, const std::function<V3(float, float)>& f, float uScale,
                      float vScale, bool flip) {
    const int first = static_cast<int>(m_positions.size());
    const float e = 1e-3f;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            const float s = float(c) / cols, t = float(r) / rows;
            const V3 p = f(s, t);
            // The normal comes from the points just before and after along s and t. At the border
            // the step is cut to one side, so f is not asked for values outside 0..1.
            const float s0 = std::max(0.0f, s - e), s1 = std::min(1.0f, s + e);
            const float t0 = std::max(0.0f, t - e), t1 = std::min(1.0f, t + e);
            V3 n = Cross(f(s1, t) - f(s0, t), f(s, t1) - f(s, t0));
            // The normal and the winding below are flipped together; flipping only one would light
            // the visible side from behind.
            if (flip) n = n * -1.0f;
            Vertex(p, n, s * uScale, t * vScale);
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // A row holds cols + 1 vertices. With 12 columns, cell r = 1, c = 2 uses first + 15,
            // 16, 28 and 29.
            const int a = first + r * (cols + 1) + c, b = a + 1, d = a + cols + 1, cc = d + 1;
            // Direct3D draws clockwise triangles as front faces.
            if (flip)
                Quad(group, a, d, cc, b);
            else
                Quad(group, a, b, cc, d);
        }
    return first;
}

void MeshBuilder::Box(int group, V3 lo, V3 hi, float uvScale) {
    struct Face {
        V3 o, du, dv, n;
    };
    const V3 s = hi - lo;
    // In each face the cross product of dv and du points along n. A new face must keep this, or
    // its triangles wind the wrong way.
    const Face faces[6] = {
        {{lo.x, lo.y, lo.z}, {s.x, 0, 0}, {0, s.y, 0}, {0, 0, -1}},
        {{hi.x, lo.y, hi.z}, {-s.x, 0, 0}, {0, s.y, 0}, {0, 0, 1}},
        {{lo.x, lo.y, hi.z}, {0, 0, -s.z}, {0, s.y, 0}, {-1, 0, 0}},
        {{hi.x, lo.y, lo.z}, {0, 0, s.z}, {0, s.y, 0}, {1, 0, 0}},
        {{lo.x, hi.y, lo.z}, {s.x, 0, 0}, {0, 0, s.z}, {0, 1, 0}},
        {{lo.x, lo.y, hi.z}, {s.x, 0, 0}, {0, 0, -s.z}, {0, -1, 0}},
    };
    for (const Face& f : faces) {
        // Texture coordinates follow the real size, so the picture is not stretched on long sides:
        // a side of 20 at a scale of 0.1 repeats it twice.
        const float lu = std::sqrt(Dot(f.du, f.du)) * uvScale, lv = std::sqrt(Dot(f.dv, f.dv)) * uvScale;
        const int a = Vertex(f.o, f.n, 0, lv);
        const int b = Vertex(f.o + f.dv, f.n, 0, 0);
        const int c = Vertex(f.o + f.dv + f.du, f.n, lu, 0);
        const int d = Vertex(f.o + f.du, f.n, lu, lv);
        Quad(group, a, b, c, d);
    }
}

void MeshBuilder::Ellipsoid(int group, V3 centre, V3 radii, int slices, int stacks) {
    // Without the flip the normals would point inwards: at s = 0, t = 0.5 the surface runs along
    // +z and +y, whose cross product is -x, while the outside is +x.
    Grid(
        group, slices, stacks,
        [&](float s, float t) {
            const float phi = s * 2 * kPi, th = t * kPi;
            return V3{centre.x + radii.x * std::sin(th) * std::cos(phi), centre.y - radii.y * std::cos(th),
                      centre.z + radii.z * std::sin(th) * std::sin(phi)};
        },
        1, 1, true);
}

// Makes two full sets of vertices with opposite normals, so a 3 by 4 sheet adds 40. Weights have
// to cover both sets, or the faces come apart when a bone moves.
void MeshBuilder::Sheet(int group, int cols, int rows, const std::function<V3(float, float)>& f) {
    Grid(group, cols, rows, f, 1, 1, false);
    Grid(group, cols, rows, f, 1, 1, true);
}

void MeshBuilder::BindNewVertices(uint16_t bone) {
    for (size_t i = m_bound; i < m_positions.size(); ++i) Weight(static_cast<int>(i), bone, 1.0f);
    m_bound = m_positions.size();
}

void MeshBuilder::Weight(int vertex, uint16_t bone, float w) {
    m_weights.push_back({bone, static_cast<uint16_t>(vertex), w});
    // Moves the mark past this vertex, so BindNewVertices will not bind it again. It also skips
    // unweighed vertices with lower indices, so weigh those by hand. Indices are stored in 16 bits
    // and must stay below 65536.
    m_bound = std::max(m_bound, size_t(vertex) + 1);
}

MeshRecord MeshBuilder::Mesh() const {
    MeshRecord m;
    for (size_t i = 0; i < m_positions.size(); ++i) {
        m.positions.push_back({m_positions[i].x, m_positions[i].y, m_positions[i].z});
        m.normals.push_back({m_normals[i].x, m_normals[i].y, m_normals[i].z});
    }
    m.uvs = m_uvs;
    m.groups = m_groups;
    return m;
}

void MeshBuilder::Bounds(V3& lo, V3& hi) const {
    // Starts inside out so that the first vertex sets both corners. A mesh without vertices keeps
    // these values, with lo above hi.
    lo = {1e30f, 1e30f, 1e30f};
    hi = {-1e30f, -1e30f, -1e30f};
    for (const V3& p : m_positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
}

namespace {
D3DXMATRIX Translation(V3 t) {
    D3DXMATRIX m;
    memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1;
    // Direct3D multiplies row vectors from the left, so the shift belongs in the fourth row.
    m._41 = t.x;
    m._42 = t.y;
    m._43 = t.z;
    return m;
}
}  // namespace

std::unique_ptr<CMeshFrame> StaticRoot() { return std::make_unique<CMeshFrame>(); }

std::unique_ptr<CMeshFrame> BuildSkeleton(const std::vector<Bone>& bones, const MeshBuilder& mesh) {
    auto root = std::make_unique<CMeshFrame>();
    root->boneId = 0xFFFE;
    std::vector<CMeshFrame*> frames(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        auto f = std::make_unique<CMeshFrame>();
        f->boneId = bones[i].id;
        const V3 parentPivot = bones[i].parent >= 0 ? bones[bones[i].parent].pivot : V3{};
        f->defaultLocal = Translation(bones[i].pivot - parentPivot);
        // The offset takes a vertex to the bone's own origin and the chain of locals brings it
        // back. With pivots at z = 1.2, 0 and -1.5 the locals add up to -1.5 and the offset adds
        // 1.5, leaving the vertex in place.
        f->offset = Translation(bones[i].pivot * -1.0f);
        for (const auto& w : mesh.Weights())
            if (w.bone == bones[i].id) {
                f->vertexIndices.push_back(w.vertex);
                f->weights.push_back(w.weight);
            }
        // The plain pointer is taken before the frame is moved to its parent. It stays valid
        // because only ownership moves, and later children find their parent through it.
        frames[i] = f.get();
        CMeshFrame* parent = bones[i].parent >= 0 ? frames[bones[i].parent] : root.get();
        parent->children.push_back(std::move(f));
    }
    return root;
}

AnimationTrack RotationTrack(const Bone& bone, const std::vector<Bone>& bones, V3 axis, uint32_t end, uint32_t step,
                             const std::function<float(uint32_t)>& angle) {
    AnimationTrack t;
    t.boneId = bone.id;
    axis = Normalised(axis);
    // The step must be above zero, or the loop does not end. The end gets a key only if it is a
    // multiple of step; 512 in steps of 8 gives 65 keys.
    for (uint32_t time = 0; time <= end; time += step) {
        // The runtime applies the transpose of the key's matrix: store the inverse rotation.
        const float a = angle(time) * kPi / 180.0f;
        // A quaternion holds half the angle, and the minus sign makes it the inverse: 30 degrees
        // gives a c of 0.966 and an s of -0.259. The axis must have length 1 for this to be a pure
        // rotation.
        const float s = std::sin(-a / 2), c = std::cos(-a / 2);
        t.rotationKeys.push_back({time, c, axis.x * s, axis.y * s, axis.z * s});
    }
    const V3 parentPivot = bone.parent >= 0 ? bones[bone.parent].pivot : V3{};
    const V3 d = bone.pivot - parentPivot;
    // Repeats the shift of the frame's default local matrix, so an animated bone turns about its
    // pivot and stays attached to its parent.
    t.translationKeys.push_back({0, d.x, d.y, d.z});
    return t;
}

void SetName(tank::ModelHeaderRecord& h, const char16_t* name) {
    // Clears the whole field first, so nothing of a longer earlier name remains behind a shorter
    // one.
    memset(h.name, 0, sizeof h.name);
    for (int i = 0; name[i] && i < tank::kNameCopyChars; ++i) h.name[i] = name[i];
    SetModelTexts(h);
}

void SetBounds(tank::ModelHeaderRecord& h, V3 lo, V3 hi) {
    const float l[3] = {lo.x, lo.y, lo.z}, u[3] = {hi.x, hi.y, hi.z};
    memcpy(h.boundsMin, l, 12);
    memcpy(h.boundsMax, u, 12);
}

}  // namespace content
