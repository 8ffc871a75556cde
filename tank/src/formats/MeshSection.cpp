// The mesh section: counts, the recursive frame tree, the meshes and the animations.
#include <cstring>

#include "tank/ContentFiles.h"
#include "tank/TankErrors.h"

CMeshFrame::CMeshFrame() {
    memset(&defaultLocal, 0, sizeof defaultLocal);
    memset(&offset, 0, sizeof offset);
    defaultLocal._11 = defaultLocal._22 = defaultLocal._33 = defaultLocal._44 = 1.0f;
    offset._11 = offset._22 = offset._33 = offset._44 = 1.0f;
}

int32_t CMeshFrame::CountFrames() const {
    int32_t n = 1;
    for (const auto& c : children) n += c->CountFrames();
    return n;
}

namespace tank {

namespace {
constexpr int32_t kMaxMeshes = 64;
constexpr int32_t kMaxFrameDepth = 64;
constexpr int32_t kMaxFrames = 4096;

bool ReadFrame(CFileStream& in, CMeshFrame& f, int32_t depth, int32_t& frames) {
    if (depth > kMaxFrameDepth || ++frames > kMaxFrames)
        return in.Fail(TCE_NO_MEMORY, "frame tree too deep or too large");
    int32_t n = 0;
    if (!in.Read(f.defaultLocal.m, 64) || !in.Read(f.offset.m, 64) || !in.Get(n)) return false;
    if (n < 0) return in.Fail(TCE_NO_MEMORY, "negative weight count");
    if (!in.Holds(uint64_t(n), 6)) return false;
    if (!in.GetArray(f.vertexIndices, n) || !in.GetArray(f.weights, n)) return false;
    int32_t c = 0;
    if (!in.Get(f.unused) || !in.Get(f.boneId) || !in.Get(c)) return false;
    if (c < 0) return in.Fail(TCE_NO_MEMORY, "negative child count");
    // A child frame takes at least 140 bytes.
    if (!in.Holds(uint64_t(c), 140)) return false;
    f.children.reserve(c);
    for (int32_t i = 0; i < c; ++i) {
        f.children.push_back(std::make_unique<CMeshFrame>());
        if (!ReadFrame(in, *f.children.back(), depth + 1, frames)) return false;
    }
    return true;
}

bool CheckWeights(CFileStream& in, const CMeshFrame& f, uint32_t vertexCount) {
    for (uint16_t v : f.vertexIndices)
        if (v >= vertexCount) return in.Fail(TCE_NO_MEMORY, "weighted vertex index out of range");
    for (const auto& c : f.children)
        if (!CheckWeights(in, *c, vertexCount)) return false;
    return true;
}

bool ReadMesh(CFileStream& in, MeshRecord& m) {
    uint16_t v = 0, u = 0, nn = 0;
    if (!in.Get(v) || !in.Get(m.unused[0]) || !in.GetArray(m.positions, v)) return false;
    if (!in.Get(u) || !in.Get(m.unused[1])) return false;
    if (u < v) return in.Fail(TCE_NO_MEMORY, "fewer texture coordinates than vertices");
    if (!in.GetArray(m.uvs, u)) return false;
    if (!in.Get(nn) || !in.Get(m.unused[2])) return false;
    if (nn < v) return in.Fail(TCE_NO_MEMORY, "fewer normals than vertices");
    if (!in.GetArray(m.normals, nn)) return false;
    int32_t g = 0;
    if (!in.Get(g)) return false;
    if (g < 0 || g > kMaxGroups) return in.Fail(TCE_NO_MEMORY, "group count out of range");
    m.groups.resize(g);
    for (TriangleGroup& grp : m.groups) {
        int32_t t = 0;
        if (!in.Get(grp.translucent) || !in.Get(grp.secondValue) || !in.Get(grp.material) || !in.Get(t)) return false;
        if (t < 0) return in.Fail(TCE_NO_MEMORY, "negative triangle count");
        if (!in.Holds(uint64_t(t), 12) || !in.GetArray(grp.indices, uint64_t(t) * 3)) return false;
        for (int32_t idx : grp.indices)
            if (idx < 0 || idx >= v) return in.Fail(TCE_NO_MEMORY, "triangle index out of range");
    }
    return in.Get(m.unused[3]);
}

bool ReadTrack(CFileStream& in, AnimationTrack& t) {
    int32_t ns = 0, nr = 0, nt = 0, nm = 0;
    if (!in.Get(t.boneId) || !in.Get(ns) || !in.Get(nr) || !in.Get(nt) || !in.Get(nm)) return false;
    if (ns < 0 || nr < 0 || nt < 0 || nm < 0) return in.Fail(TCE_NO_MEMORY, "negative key count");
    return in.GetArray(t.scaleKeys, ns) && in.GetArray(t.rotationKeys, nr) && in.GetArray(t.translationKeys, nt) &&
           in.GetArray(t.matrixKeys, nm);
}

bool ReadAnimation(CFileStream& in, AnimationRecord& a) {
    int32_t k = 0;
    if (!in.Get(a.id) || !in.Get(k)) return false;
    if (k < 0) return in.Fail(TCE_NO_MEMORY, "negative track count");
    if (!in.Holds(uint64_t(k), 18)) return false;  // a track takes at least 18 bytes
    a.tracks.resize(k);
    for (AnimationTrack& t : a.tracks)
        if (!ReadTrack(in, t)) return false;
    return in.Get(a.extra);
}

void WriteFrame(CByteWriter& out, const CMeshFrame& f) {
    out.PutBytes(f.defaultLocal.m, 64);
    out.PutBytes(f.offset.m, 64);
    out.Put(static_cast<int32_t>(f.vertexIndices.size()));
    out.PutArray(f.vertexIndices);
    out.PutArray(f.weights);
    out.Put(f.unused);
    out.Put(f.boneId);
    out.Put(static_cast<int32_t>(f.children.size()));
    for (const auto& c : f.children) WriteFrame(out, *c);
}
}  // namespace

bool ReadFrameSection(CFileStream& in, CMeshFrame& out) {
    int32_t frames = 0;
    return ReadFrame(in, out, 0, frames);
}

bool ReadMeshSection(CFileStream& in, CMeshModel& out) {
    int32_t m = 0, n = 0;
    if (!in.Get(m) || !in.Get(n)) return false;
    if (m < 1 || m > kMaxMeshes) return in.Fail(TCE_NO_MEMORY, "mesh count out of range");
    if (n < 0 || !in.Holds(uint64_t(n), 10)) return in.Fail(TCE_NO_MEMORY, "animation count out of range");
    out.root = std::make_unique<CMeshFrame>();
    int32_t frames = 0;
    if (!ReadFrame(in, *out.root, 0, frames)) return false;
    out.meshes.resize(m);
    for (MeshRecord& mesh : out.meshes)
        if (!ReadMesh(in, mesh)) return false;
    if (!CheckWeights(in, *out.root, out.meshes[0].VertexCount())) return false;
    out.animations.resize(n);
    for (AnimationRecord& a : out.animations)
        if (!ReadAnimation(in, a)) return false;
    return true;
}

void WriteMeshSection(CByteWriter& out, const CMeshModel& mesh) {
    out.Put(static_cast<int32_t>(mesh.meshes.size()));
    out.Put(static_cast<int32_t>(mesh.animations.size()));
    CMeshFrame empty;
    WriteFrame(out, mesh.root ? *mesh.root : empty);
    for (const MeshRecord& m : mesh.meshes) {
        out.Put(m.VertexCount());
        out.Put(m.unused[0]);
        out.PutArray(m.positions);
        out.Put(static_cast<uint16_t>(m.uvs.size()));
        out.Put(m.unused[1]);
        out.PutArray(m.uvs);
        out.Put(static_cast<uint16_t>(m.normals.size()));
        out.Put(m.unused[2]);
        out.PutArray(m.normals);
        out.Put(static_cast<int32_t>(m.groups.size()));
        for (const TriangleGroup& g : m.groups) {
            out.Put(g.translucent);
            out.Put(g.secondValue);
            out.Put(g.material);
            out.Put(g.TriangleCount());
            out.PutArray(g.indices);
        }
        out.Put(m.unused[3]);
    }
    for (const AnimationRecord& a : mesh.animations) {
        out.Put(a.id);
        out.Put(static_cast<int32_t>(a.tracks.size()));
        for (const AnimationTrack& t : a.tracks) {
            out.Put(t.boneId);
            out.Put(static_cast<int32_t>(t.scaleKeys.size()));
            out.Put(static_cast<int32_t>(t.rotationKeys.size()));
            out.Put(static_cast<int32_t>(t.translationKeys.size()));
            out.Put(static_cast<int32_t>(t.matrixKeys.size()));
            out.PutArray(t.scaleKeys);
            out.PutArray(t.rotationKeys);
            out.PutArray(t.translationKeys);
            out.PutArray(t.matrixKeys);
        }
        out.Put(a.extra);
    }
}

}  // namespace tank
