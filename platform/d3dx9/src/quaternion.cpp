// D3DX quaternion functions.
#include <cmath>

#include "d3dx9/math_functions.h"

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* pOut) {
    *pOut = D3DXQUATERNION(0, 0, 0, 1);
    return pOut;
}

float D3DXQuaternionDot(const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2) {
    return pQ1->x * pQ2->x + pQ1->y * pQ2->y + pQ1->z * pQ2->z + pQ1->w * pQ2->w;
}

float D3DXQuaternionLength(const D3DXQUATERNION* pQ) { return std::sqrt(D3DXQuaternionDot(pQ, pQ)); }

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
    float len = D3DXQuaternionLength(pQ);
    *pOut = len > 0.0f ? *pQ / len : D3DXQUATERNION(0, 0, 0, 0);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
    *pOut = D3DXQUATERNION(-pQ->x, -pQ->y, -pQ->z, pQ->w);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2) {
    // The Hamilton product q2 q1: rotating by q1 first, then by q2.
    const D3DXQUATERNION& a = *pQ2;
    const D3DXQUATERNION& b = *pQ1;
    D3DXQUATERNION r(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                     a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    *pOut = r;
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, float angle) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, pV);
    float s = std::sin(angle / 2);
    *pOut = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle / 2));
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM) {
    const D3DXMATRIX& m = *pM;
    float trace = m._11 + m._22 + m._33;
    D3DXQUATERNION q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = D3DXQUATERNION((m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, s / 4);
    } else if (m._11 >= m._22 && m._11 >= m._33) {
        float s = std::sqrt(1.0f + m._11 - m._22 - m._33) * 2;
        q = D3DXQUATERNION(s / 4, (m._12 + m._21) / s, (m._13 + m._31) / s, (m._23 - m._32) / s);
    } else if (m._22 >= m._33) {
        float s = std::sqrt(1.0f + m._22 - m._11 - m._33) * 2;
        q = D3DXQUATERNION((m._12 + m._21) / s, s / 4, (m._23 + m._32) / s, (m._31 - m._13) / s);
    } else {
        float s = std::sqrt(1.0f + m._33 - m._11 - m._22) * 2;
        q = D3DXQUATERNION((m._13 + m._31) / s, (m._23 + m._32) / s, s / 4, (m._12 - m._21) / s);
    }
    *pOut = q;
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, float yaw, float pitch, float roll) {
    float sy = std::sin(yaw / 2), cy = std::cos(yaw / 2);
    float sp = std::sin(pitch / 2), cp = std::cos(pitch / 2);
    float sr = std::sin(roll / 2), cr = std::cos(roll / 2);
    *pOut = D3DXQUATERNION(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
                           cy * cp * cr + sy * sp * sr);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2,
                                    float t) {
    float c = D3DXQuaternionDot(pQ1, pQ2);
    D3DXQUATERNION b = *pQ2;
    if (c < 0) {
        c = -c;
        b = -b;
    }
    float w1, w2;
    if (c > 0.9999f) {  // nearly the same rotation: linear blend avoids dividing by sin(0)
        w1 = 1 - t;
        w2 = t;
    } else {
        float angle = std::acos(c), s = std::sin(angle);
        w1 = std::sin((1 - t) * angle) / s;
        w2 = std::sin(t * angle) / s;
    }
    *pOut = *pQ1 * w1 + b * w2;
    return pOut;
}
