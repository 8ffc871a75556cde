// Picking and placement: the mouse ray against the floor, the front glass and the fish; footprint tests
// of the object being placed; the object nearest a floor point; random points on the water surface.
#include <algorithm>
#include <cstddef>

#include "d3dx9/intersect.h"
#include "d3dx9/math_functions.h"
#include "tank/TankRenderer.h"

namespace {

constexpr float kDegree = 0.01745329238474369f;
constexpr float kNoObject = 100000.0f;

// The ray against the triangle; the hit point on success.
bool RayHitsTriangle(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& origin,
                     const D3DXVECTOR3& direction, D3DXVECTOR3* hit) {
    float u = 0, v = 0;
    if (!D3DXIntersectTri(&p0, &p1, &p2, &origin, &direction, &u, &v, nullptr)) return false;
    *hit = p0 + (p1 - p0) * u + (p2 - p0) * v;
    return true;
}

// A footprint on the floor, shrunk by 10 % of its size on every side (the instance scale is not applied).
struct FloorRect {
    float x0, x1, z0, z1;
};

FloorRect ShrunkFootprint(const SceneInstance& instance, const CBaseTankObject_DX& model) {
    const D3DXVECTOR3& f0 = model.m_vFootprintMin;
    const D3DXVECTOR3& f1 = model.m_vFootprintMax;
    const float mx = (f1.x - f0.x) * 0.1f;
    const float mz = (f1.z - f0.z) * 0.1f;
    const float x = instance.position.x, z = instance.position.z;
    return {x + f0.x + mx, x + f1.x - mx, z + f0.z + mz, z + f1.z - mz};
}

// Rectangles that only share an edge overlap.
bool Overlap(const FloorRect& a, const FloorRect& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.z0 <= b.z1 && b.z0 <= a.z1;
}

}  // namespace

void CTankRenderer::SetPickRay(int32_t x, int32_t y) {
    if (m_nBackBufferWidth <= 0 || m_nBackBufferHeight <= 0) return;
    const D3DXMATRIX& p = m_matProjection;
    if (p._11 == 0 || p._22 == 0) return;
    const float vx = (2.0f * float(x) / float(m_nBackBufferWidth) - 1.0f) / p._11;
    const float vy = -(2.0f * float(y) / float(m_nBackBufferHeight) - 1.0f) / p._22;
    D3DXMATRIX m;
    if (!D3DXMatrixInverse(&m, nullptr, &m_matView)) return;
    m_vPickDirection = D3DXVECTOR3(vx * m._11 + vy * m._21 + m._31, vx * m._12 + vy * m._22 + m._32,
                                   vx * m._13 + vy * m._23 + m._33);
    m_vPickOrigin = D3DXVECTOR3(m._41, m._42, m._43);
}

bool CTankRenderer::PickFloor(D3DXVECTOR3* out, uint8_t insideOnly) {
    if (!out) return false;
    *out = D3DXVECTOR3(-1, 0, -1);
    const CTankObject_DX* tank = TankModel();
    if (!tank) return false;
    const float imx = tank->m_vInnerMax.x, imz = tank->m_vInnerMax.z;
    const float mx = tank->m_vBoundsMax.x, mz = tank->m_vBoundsMax.z;
    const D3DXVECTOR3 nearLeft(-2 * imx, 0, -2 * imz), nearRight(2 * imx, 0, -2 * imz), farLeft(-2 * imx, 0, 2 * imz);
    const D3DXVECTOR3 farRight(2 * mx, 0, 2 * mz);
    D3DXVECTOR3 hit;
    bool hitAny = false;
    if (RayHitsTriangle(nearLeft, nearRight, farLeft, m_vPickOrigin, m_vPickDirection, &hit)) {
        *out = D3DXVECTOR3(hit.x, 0, hit.z);
        hitAny = true;
    }
    if (RayHitsTriangle(farRight, nearRight, farLeft, m_vPickOrigin, m_vPickDirection, &hit)) {
        *out = D3DXVECTOR3(hit.x, 0, hit.z);
        hitAny = true;
    }
    const D3DXVECTOR3& in0 = tank->m_vInnerMin;
    const D3DXVECTOR3& in1 = tank->m_vInnerMax;
    if (in0.x <= out->x && out->x <= in1.x && in0.z <= out->z && out->z <= in1.z) return true;
    return insideOnly ? false : hitAny;
}

bool CTankRenderer::PickFrontGlass(D3DXVECTOR3* out) {
    const CTankObject_DX* tank = TankModel();
    if (!out || !tank) return false;
    const float x0 = tank->m_vInnerMin.x, x1 = tank->m_vInnerMax.x, top = tank->m_vBoundsMax.y;
    const D3DXVECTOR3 bottomLeft(x0, 0, 0), bottomRight(x1, 0, 0), topLeft(x0, top, 0), topRight(x1, top, 0);
    D3DXVECTOR3 hit;
    bool hitAny = false;
    if (RayHitsTriangle(bottomLeft, bottomRight, topLeft, m_vPickOrigin, m_vPickDirection, &hit)) {
        *out = D3DXVECTOR3(hit.x, hit.y, 0);
        hitAny = true;
    }
    if (RayHitsTriangle(topRight, bottomRight, topLeft, m_vPickOrigin, m_vPickDirection, &hit)) {
        *out = D3DXVECTOR3(hit.x, hit.y, 0);
        hitAny = true;
    }
    return hitAny;
}

bool CTankRenderer::RayHitsFish(const FishInstance* fish) {
    if (!fish || !fish->model || !fish->buffers) return false;
    const D3DXVECTOR3& position = fish->buffers->m_vPosition;
    const D3DXVECTOR3& angles = fish->buffers->m_vRotation;
    D3DXMATRIX rx, ry, rz;
    D3DXMatrixRotationX(&rx, -angles.x * kDegree);
    D3DXMatrixRotationY(&ry, -angles.y * kDegree);
    D3DXMatrixRotationZ(&rz, -angles.z * kDegree);
    const D3DXMATRIX r = rz * ry * rx;
    const D3DXVECTOR3 offset = m_vPickOrigin - position;
    D3DXVECTOR3 origin, direction;
    D3DXVec3TransformNormal(&origin, &offset, &r);
    D3DXVec3TransformNormal(&direction, &m_vPickDirection, &r);
    const D3DXVECTOR3 boxMin = fish->model->m_vBoundsMin * fish->scale;
    const D3DXVECTOR3 boxMax = fish->model->m_vBoundsMax * fish->scale;
    return D3DXBoxBoundProbe(&boxMin, &boxMax, &origin, &direction) != FALSE;
}

void CTankRenderer::PickFish() {
    for (int32_t i = 0; i < m_Scene.m_nFish; ++i) {
        const FishInstance* fish = m_Scene.m_pFish[i].get();
        if (!fish || fish->record[offsetof(FishRecord, dead)]) continue;
        if (RayHitsFish(fish)) m_nPickedFishId = fish->id;
    }
}

void CTankRenderer::SetSelection(int32_t id, int32_t category) {
    m_nSelectedId = id;
    m_nSelectedCategory = category;
    m_nPlacementState = 0;
}

bool CTankRenderer::TestPlacement(int32_t id, int32_t category) {
    const SceneInstance* tested = nullptr;
    if (category == MODEL_PLANT) {
        tested = m_Scene.FindPlantInstance(id);
    } else if (m_nSelectedCategory != MODEL_BASIC) {
        m_nPlacementState = 1;  // main lights, filters and autofeeders never overlap
        return false;
    } else {
        tested = m_Scene.FindBasicInstance(id);
    }
    if (!tested || !tested->model) {
        m_nPlacementState = 1;
        return false;
    }
    const FloorRect rect = ShrunkFootprint(*tested, *tested->model);
    const auto overlaps = [&](const SceneInstance* other) {
        return other && other != tested && other->model && Overlap(rect, ShrunkFootprint(*other, *other->model));
    };
    bool overlap = false;
    for (int32_t i = 0; i < m_Scene.m_nPlants && !overlap; ++i) overlap = overlaps(m_Scene.m_pPlants[i].get());
    for (int32_t i = 0; i < m_Scene.m_nBasic && !overlap; ++i) overlap = overlaps(m_Scene.m_pBasic[i].get());
    m_nPlacementState = overlap ? 2 : 1;
    return overlap;
}

bool CTankRenderer::PickPlacementPoint(D3DXVECTOR3* out, uint8_t insideOnly) {
    const bool r = PickFloor(out, insideOnly);
    const CTankObject_DX* tank = TankModel();
    if (!out || !tank) return r;
    const CBaseTankObject_DX* model = nullptr;
    switch (m_nSelectedCategory) {
        case MODEL_PLANT:
            if (const PlantInstance* p = m_Scene.FindPlantInstance(m_nSelectedId)) model = p->model;
            break;
        case MODEL_BASIC:
            if (const ObjectInstance* b = m_Scene.FindBasicInstance(m_nSelectedId)) model = b->model;
            break;
        case MODEL_MAIN_LIGHT: model = m_pMainLight.get(); break;
        case MODEL_FILTER: model = m_pFilter.get(); break;
        case MODEL_AUTOFEEDER: model = m_pAutofeeder.get(); break;
        default: break;
    }
    if (!model) return r;  // nothing to fit: the floor point as picked
    const float hx = (model->m_vFootprintMax.x - model->m_vFootprintMin.x) * 0.5f;
    const float hz = (model->m_vFootprintMax.z - model->m_vFootprintMin.z) * 0.5f;
    out->x = std::min(std::max(out->x, hx), tank->m_vInnerMax.x - hx);
    out->z = std::min(std::max(out->z, hz), tank->m_vInnerMax.z - hz);
    out->x -= model->m_vFootprintCentre.x;
    out->z -= model->m_vFootprintCentre.z;
    return r;
}

bool CTankRenderer::FindNearestObject(const D3DXVECTOR3& point, int32_t* id, int32_t* category) {
    float best = kNoObject;
    bool found = false;
    const auto consider = [&](const SceneInstance* instance) {
        if (!instance || !instance->model) return;
        const CBaseTankObject_DX& m = *instance->model;
        const D3DXVECTOR3 centre(instance->position.x + (m.m_vFootprintMin.x + m.m_vFootprintMax.x) / 2, 0,
                                 instance->position.z + (m.m_vFootprintMin.z + m.m_vFootprintMax.z) / 2);
        const D3DXVECTOR3 delta = point - centre;
        const float distance = D3DXVec3Length(&delta);
        if (distance < best) {
            best = distance;
            found = true;
            if (id) *id = instance->id;
            if (category) *category = instance->category;
        }
    };
    for (int32_t i = 0; i < m_Scene.m_nPlants; ++i) consider(m_Scene.m_pPlants[i].get());
    for (int32_t i = 0; i < m_Scene.m_nBasic; ++i) consider(m_Scene.m_pBasic[i].get());
    return found;
}

D3DXVECTOR3* CTankRenderer::RandomPointInTank(D3DXVECTOR3* out, int32_t band) {
    if (!out) return out;
    *out = D3DXVECTOR3(0, 0, 0);
    const CTankObject_DX* tank = TankModel();
    if (!tank) return out;
    const float eighth = tank->m_vBoundsMax.x * 0.125f;
    out->x = float(m_Random.Random(int32_t(eighth))) + eighth * float(band);
    out->y = tank->m_vBoundsMax.y;
    out->z = float(m_Random.Random(int32_t(tank->m_vBoundsMax.z)));
    return out;
}
