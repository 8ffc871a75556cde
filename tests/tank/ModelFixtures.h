// Small model files with a known layout, for the reader tests.
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

#include "tank/ContentFiles.h"

namespace tanktest {

inline tank::ImageData Image(int w, int h, int bpp = 32) {
    tank::ImageData d;
    d.header.imageType = 2;
    d.header.width = static_cast<uint16_t>(w);
    d.header.height = static_cast<uint16_t>(h);
    d.header.bitsPerPixel = static_cast<uint8_t>(bpp);
    d.pixels.resize(size_t(w) * h * (bpp / 8));
    for (size_t i = 0; i < d.pixels.size(); ++i) d.pixels[i] = static_cast<uint8_t>(i * 7 + 3);
    return d;
}

// One triangle of three vertices, one bone weighting all of them, one two-key animation.
inline void OneTriangleMesh(CMeshModel& mesh) {
    MeshRecord m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.uvs = {{0, 0}, {1, 0}, {0, 1}};
    m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    TriangleGroup g;
    g.material = 0;
    g.indices = {0, 1, 2};
    m.groups.push_back(g);
    mesh.meshes.clear();
    mesh.meshes.push_back(m);
    mesh.root = std::make_unique<CMeshFrame>();
    auto bone = std::make_unique<CMeshFrame>();
    bone->boneId = 7;
    bone->vertexIndices = {0, 1, 2};
    bone->weights = {1, 1, 1};
    mesh.root->children.push_back(std::move(bone));
    AnimationRecord a;
    AnimationTrack t;
    t.boneId = 7;
    t.rotationKeys = {{0, 1, 0, 0, 0}, {10, 0.7071068f, 0, 0.7071068f, 0}};
    t.translationKeys = {{0, 1, 2, 3}};
    a.tracks.push_back(t);
    mesh.animations.clear();
    mesh.animations.push_back(a);
}

inline tank::ModelFileData SmallModel(int32_t kind) {
    tank::ModelFileData d;
    d.header.kind = kind;
    d.header.catalogueId = 42;
    const char16_t name[] = u"Test Model";
    memcpy(d.header.name, name, sizeof name);
    d.header.scale = 1.0f;
    OneTriangleMesh(d.mesh);
    if (kind == MODEL_TANK) {
        d.tank.firstFloorMaterial = 1;
        d.tank.lastFloorMaterial = 1;
        d.header.textureCount = 4;  // images for materials 2 and 3
        d.images.resize(2);
    } else {
        d.header.textureCount = 1;
        d.images.resize(1);
    }
    for (auto& i : d.images) i.first = Image(4, 2);
    d.images[0].secondFlag = 1;
    d.images[0].second = Image(2, 2, 24);
    d.header.markersPresent = 1;
    d.markers.spheres = {{1, 2, 3, 4}};
    d.markers.emitters = {{0, 1, 0, 1, 5}};
    if (kind == MODEL_FISH)
        for (int i = 0; i < tank::kAnimationCount; ++i) d.fishAnimation.length[i] = 128;
    if (kind == MODEL_PLANT) d.plantAnimation.entryCount = 1;
    return d;
}

inline tank::BackdropFileData SmallSet(int images) {
    tank::BackdropFileData s;
    s.head.imageCount = images;
    const char16_t name[] = u"Set";
    memcpy(s.head.name, name, sizeof name);
    s.images.resize(images);
    for (auto& i : s.images) i.first = Image(2, 2);
    return s;
}

// A FILE holding bytes, positioned at the start.
struct MemoryFile {
    explicit MemoryFile(const std::vector<uint8_t>& bytes) : f(tmpfile()) {
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        rewind(f);
    }
    ~MemoryFile() { fclose(f); }
    FILE* f;
};

}  // namespace tanktest
