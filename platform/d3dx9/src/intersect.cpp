// Ray against triangle, box and sphere.
#include <cmath>
#include <utility>

#include "d3dx9/intersect.h"

namespace {

struct V3d {
    double x, y, z;
};
V3d Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
}
V3d ToD(const D3DXVECTOR3& a) { return {a.x, a.y, a.z}; }
V3d Cross(const V3d& a, const V3d& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const V3d& a, const V3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

BOOL D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2, const D3DXVECTOR3* pRayPos,
                      const D3DXVECTOR3* pRayDir, float* pU, float* pV, float* pDist) {
    // Solve origin + t dir = p0 + u e1 + v e2 by Cramer's rule.
    V3d e1 = Sub(*p1, *p0), e2 = Sub(*p2, *p0), dir = ToD(*pRayDir);
    V3d p = Cross(dir, e2);
    double det = Dot(e1, p);
    if (det == 0.0) return FALSE;  // ray parallel to the triangle's plane, or a degenerate triangle
    double inv = 1.0 / det;
    V3d s = Sub(*pRayPos, *p0);
    double u = Dot(s, p) * inv;
    if (u < 0.0 || u > 1.0) return FALSE;
    V3d q = Cross(s, e1);
    double v = Dot(dir, q) * inv;
    if (v < 0.0 || u + v > 1.0) return FALSE;
    double t = Dot(e2, q) * inv;
    if (t < 0.0) return FALSE;
    if (pU) *pU = static_cast<float>(u);
    if (pV) *pV = static_cast<float>(v);
    if (pDist) *pDist = static_cast<float>(t);
    return TRUE;
}

BOOL D3DXBoxBoundProbe(const D3DXVECTOR3* pMin, const D3DXVECTOR3* pMax, const D3DXVECTOR3* pRayPosition,
                       const D3DXVECTOR3* pRayDirection) {
    double tNear = 0.0, tFar = INFINITY;
    const float* lo = *pMin;
    const float* hi = *pMax;
    const float* o = *pRayPosition;
    const float* d = *pRayDirection;
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0.0f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return FALSE;
            continue;
        }
        double t1 = (double(lo[axis]) - o[axis]) / d[axis], t2 = (double(hi[axis]) - o[axis]) / d[axis];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tNear) tNear = t1;
        if (t2 < tFar) tFar = t2;
        if (tNear > tFar) return FALSE;
    }
    return TRUE;
}

BOOL D3DXSphereBoundProbe(const D3DXVECTOR3* pCenter, float radius, const D3DXVECTOR3* pRayPosition,
                          const D3DXVECTOR3* pRayDirection) {
    V3d oc = Sub(*pRayPosition, *pCenter), d = ToD(*pRayDirection);
    double r2 = double(radius) * radius;
    double c = Dot(oc, oc) - r2;
    if (c <= 0.0) return TRUE;  // starts inside
    double b = Dot(oc, d);
    if (b >= 0.0) return FALSE;  // centre behind the start
    double a = Dot(d, d);
    return b * b - a * c >= 0.0 ? TRUE : FALSE;
}
