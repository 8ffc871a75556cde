// Building meshes, frames and animation tracks for the generated models.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "tank/ContentFiles.h"

namespace content {

struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Normalised(V3 a) {
    const float l = std::sqrt(Dot(a, a));
    return l > 0 ? a * (1.0f / l) : V3{0, 1, 0};
}

constexpr float kPi = 3.14159265f;

// Vertices with per-vertex bone weights; groups by material.
class MeshBuilder {
public:
    // A new group; returns its index.
    int Group(int32_t material, bool translucent = false, int32_t secondValue = -1);
    int Vertex(V3 p, V3 n, float u, float v);
    void Triangle(int group, int a, int b, int c);
    // Two-sided triangles for thin parts (fins, leaves): the back face gets its own vertices.
    void Quad(int group, int a, int b, int c, int d);

    // A grid of (cols + 1) x (rows + 1) vertices from f(s, t) with s, t in 0..1; normals from the surface.
    // Returns the first vertex index.
    int Grid(int group, int cols, int rows, const std::function<V3(float, float)>& f, float uScale = 1,
             float vScale = 1, bool flip = false);
    // A closed axis-aligned box.
    void Box(int group, V3 lo, V3 hi, float uvScale = 0.1f);
    // A sphere-like ellipsoid.
    void Ellipsoid(int group, V3 centre, V3 radii, int slices = 12, int stacks = 8);
    // A double-sided flat sheet from a grid function (both faces).
    void Sheet(int group, int cols, int rows, const std::function<V3(float, float)>& f);

    // Every vertex made since the last call is weighted fully to this bone.
    void BindNewVertices(uint16_t bone);
    // Weighs a vertex to a bone.
    void Weight(int vertex, uint16_t bone, float w);

    MeshRecord Mesh() const;
    size_t VertexCount() const { return m_positions.size(); }
    V3 Position(int i) const { return m_positions[i]; }
    // (bone, vertex, weight) entries.
    struct WeightEntry {
        uint16_t bone;
        uint16_t vertex;
        float weight;
    };
    const std::vector<WeightEntry>& Weights() const { return m_weights; }
    void Bounds(V3& lo, V3& hi) const;

private:
    std::vector<V3> m_positions, m_normals;
    std::vector<MeshVec2> m_uvs;
    std::vector<TriangleGroup> m_groups;
    std::vector<WeightEntry> m_weights;
    size_t m_bound = 0;
};

// A bone of a skeleton: pivot in model space, parent index (-1 root).
struct Bone {
    uint16_t id;
    int parent;
    V3 pivot;
};

// Frame tree for bones (root frame with bone id 0xFFFE first); locals translate from the parent's pivot,
// offsets undo the bone's pivot, so the rest pose leaves the mesh as built.
std::unique_ptr<CMeshFrame> BuildSkeleton(const std::vector<Bone>& bones, const MeshBuilder& mesh);
// A root frame with no weights, for static models.
std::unique_ptr<CMeshFrame> StaticRoot();

// A track that rotates a bone about an axis by angle(t) degrees at times 0, step, ... end, and holds its
// translation from the parent's pivot.
AnimationTrack RotationTrack(const Bone& bone, const std::vector<Bone>& bones, V3 axis, uint32_t end, uint32_t step,
                             const std::function<float(uint32_t)>& angle);

// The display name, then the second name and description of the header's catalogue id (set it first).
void SetName(tank::ModelHeaderRecord& h, const char16_t* name);
void SetModelTexts(tank::ModelHeaderRecord& h);
void SetBounds(tank::ModelHeaderRecord& h, V3 lo, V3 hi);

}  // namespace content
