// D3DX maths against hand-computed values and formula identities.
#include <gtest/gtest.h>

#include <cmath>

#include "d3dx9/d3dx9.h"

namespace {

constexpr float kTol = 1e-5f;
const float kHalfPi = D3DX_PI / 2;

void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol = kTol) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << "element _" << r + 1 << c + 1;
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tol = kTol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

D3DXVECTOR3 Point(const D3DXMATRIX& m, D3DXVECTOR3 p) {
    D3DXVECTOR3 r;
    D3DXVec3TransformCoord(&r, &p, &m);
    return r;
}

D3DXMATRIX RotX(float a) {
    D3DXMATRIX m;
    return *D3DXMatrixRotationX(&m, a);
}
D3DXMATRIX RotY(float a) {
    D3DXMATRIX m;
    return *D3DXMatrixRotationY(&m, a);
}
D3DXMATRIX RotZ(float a) {
    D3DXMATRIX m;
    return *D3DXMatrixRotationZ(&m, a);
}
D3DXMATRIX Trans(float x, float y, float z) {
    D3DXMATRIX m;
    return *D3DXMatrixTranslation(&m, x, y, z);
}
D3DXMATRIX Scale(float x, float y, float z) {
    D3DXMATRIX m;
    return *D3DXMatrixScaling(&m, x, y, z);
}
D3DXMATRIX YawPitchRoll(float y, float p, float r) {
    D3DXMATRIX m;
    return *D3DXMatrixRotationYawPitchRoll(&m, y, p, r);
}

struct PointCase {
    const char* name;
    D3DXMATRIX m;
    D3DXVECTOR3 in, out;
};

TEST(D3dxMatrix, BuildersMovePointsAsDocumented) {
    const PointCase cases[] = {
        // Rotations are clockwise looking along the axis toward the origin (left-handed).
        {"rotation x 90", RotX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
        {"rotation y 90", RotY(kHalfPi), {1, 0, 0}, {0, 0, -1}},
        {"rotation z 90", RotZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
        {"translation", Trans(1, -2, 3), {1, 1, 1}, {2, -1, 4}},
        {"scaling", Scale(2, 3, 4), {1, 1, -1}, {2, 3, -4}},
        // Row vectors: the left factor acts first.
        {"translate then scale", Trans(1, 0, 0) * Scale(2, 2, 2), {1, 0, 0}, {4, 0, 0}},
        {"scale then translate", Scale(2, 2, 2) * Trans(1, 0, 0), {1, 0, 0}, {3, 0, 0}},
        {"yaw pitch roll", YawPitchRoll(kHalfPi, 0, 0), {0, 0, 1}, {1, 0, 0}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(Point(c.m, c.in), c.out);
    }
}

TEST(D3dxMatrix, RotationIdentities) {
    const float angles[] = {0.3f, -1.2f, 2.9f};
    for (float a : angles) {
        SCOPED_TRACE(a);
        D3DXMATRIX m;
        D3DXVECTOR3 x(1, 0, 0), y(0, 2, 0), z(0, 0, -3);
        ExpectNear(*D3DXMatrixRotationAxis(&m, &x, a), RotX(a));
        ExpectNear(*D3DXMatrixRotationAxis(&m, &y, a), RotY(a));
        ExpectNear(*D3DXMatrixRotationAxis(&m, &z, a), RotZ(-a));  // the axis points along -z
        // Roll acts first, then pitch, then yaw.
        ExpectNear(*D3DXMatrixRotationYawPitchRoll(&m, a, 0.7f * a, -0.4f * a),
                   RotZ(-0.4f * a) * RotX(0.7f * a) * RotY(a));
        // The quaternion builders agree with the matrix builders.
        D3DXQUATERNION q;
        D3DXMATRIX fromQ;
        D3DXQuaternionRotationYawPitchRoll(&q, a, 0.7f * a, -0.4f * a);
        ExpectNear(*D3DXMatrixRotationQuaternion(&fromQ, &q), m);
        D3DXVECTOR3 axis(1, 2, -2);
        D3DXQuaternionRotationAxis(&q, &axis, a);
        ExpectNear(*D3DXMatrixRotationQuaternion(&fromQ, &q), *D3DXMatrixRotationAxis(&m, &axis, a));
    }
}

TEST(D3dxMatrix, InverseTransposeAndDeterminant) {
    D3DXMATRIX m = Scale(2, 3, 4) * RotY(0.6f) * Trans(5, -1, 2), inv, id;
    float det = 0;
    ASSERT_NE(D3DXMatrixInverse(&inv, &det, &m), nullptr);
    EXPECT_NEAR(det, 24.0f, 1e-4f);
    ExpectNear(m * inv, *D3DXMatrixIdentity(&id));
    ExpectNear(inv * m, id);

    D3DXMATRIX proj, projInv;
    D3DXMatrixPerspectiveLH(&proj, 8, 6, 12, 100000);
    ASSERT_NE(D3DXMatrixInverse(&projInv, nullptr, &proj), nullptr);
    ExpectNear(proj * projInv, id, 1e-4f);

    // A singular matrix: null, the output untouched, the determinant 0.
    D3DXMATRIX flat = Scale(1, 0, 1), out = Trans(7, 7, 7);
    det = 5;
    EXPECT_EQ(D3DXMatrixInverse(&out, &det, &flat), nullptr);
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(out, Trans(7, 7, 7));

    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[r][c], m.m[c][r]);
    D3DXMatrixTranspose(&t, &t);  // in place
    EXPECT_EQ(t, m);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&id));
    EXPECT_FALSE(D3DXMatrixIsIdentity(&m));
}

TEST(D3dxMatrix, ProjectionsMapTheFrustumToDirect3DClipSpace) {
    // The renderer's projection for 800 x 600: w = 2 x 4, h = 6, near 12, far 100000.
    D3DXMATRIX p;
    D3DXMatrixPerspectiveLH(&p, 8, 6, 12, 100000);
    EXPECT_NEAR(p._11, 3.0f, kTol);  // 2 zn / w
    EXPECT_NEAR(p._22, 4.0f, kTol);  // 2 zn / h
    EXPECT_EQ(p._34, 1.0f);
    EXPECT_EQ(p._44, 0.0f);
    ExpectNear(Point(p, {4, 3, 12}), {1, 1, 0});  // near-plane corner
    ExpectNear(Point(p, {-4, -3, 12}), {-1, -1, 0});
    EXPECT_NEAR(Point(p, {0, 0, 100000}).z, 1.0f, 1e-5f);

    // The field-of-view form equals the width/height form of the same frustum.
    float fov = 2 * std::atan(0.25f), aspect = 4.0f / 3.0f;
    D3DXMATRIX f;
    D3DXMatrixPerspectiveFovLH(&f, fov, aspect, 12, 100000);
    ExpectNear(f, p, 1e-3f);
    EXPECT_NEAR(f._22, 1.0f / std::tan(fov / 2), kTol);

    D3DXMATRIX o;
    D3DXMatrixOrthoLH(&o, 10, 4, 1, 11);
    ExpectNear(Point(o, {5, 2, 1}), {1, 1, 0});
    ExpectNear(Point(o, {-5, -2, 11}), {-1, -1, 1});
    D3DXMatrixOrthoOffCenterLH(&o, 100, 300, 50, 250, 0, 10);
    ExpectNear(Point(o, {100, 50, 0}), {-1, -1, 0});
    ExpectNear(Point(o, {300, 250, 10}), {1, 1, 1});
}

TEST(D3dxMatrix, LookAtLH) {
    D3DXMATRIX v;
    D3DXVECTOR3 eye(5, 0, 0), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&v, &eye, &at, &up);
    ExpectNear(Point(v, eye), {0, 0, 0});
    ExpectNear(Point(v, at), {0, 0, 5});         // the target lies along +z
    ExpectNear(Point(v, {0, 0, 1}), {1, 0, 5});  // x = up x view direction
    ExpectNear(Point(v, {0, 2, 0}), {0, 2, 5});
}

TEST(D3dxMatrix, AffineTransformationAndReflection) {
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, 0.4f, -0.2f, 0);
    D3DXVECTOR3 t(1, 2, 3), centre(4, 0, -1);
    D3DXMATRIX a, rot;
    D3DXMatrixRotationQuaternion(&rot, &q);
    ExpectNear(*D3DXMatrixAffineTransformation(&a, 1.25f, nullptr, &q, &t),
               Scale(1.25f, 1.25f, 1.25f) * rot * Trans(1, 2, 3));
    ExpectNear(*D3DXMatrixAffineTransformation(&a, 1.25f, nullptr, nullptr, nullptr), Scale(1.25f, 1.25f, 1.25f));
    // The rotation centre stays put under scale 1 and no translation.
    D3DXMatrixAffineTransformation(&a, 1, &centre, &q, nullptr);
    ExpectNear(Point(a, centre), centre);

    // Reflection in x = 2, given unnormalised: (5, 1, 1) -> (-1, 1, 1); twice is the identity.
    D3DXPLANE plane(2, 0, 0, -4);
    D3DXMATRIX r, id;
    D3DXMatrixReflect(&r, &plane);
    ExpectNear(Point(r, {5, 1, 1}), {-1, 1, 1});
    ExpectNear(r * r, *D3DXMatrixIdentity(&id));
    D3DXPLANE tilted(1, 1, 0, -1);
    D3DXMatrixReflect(&r, &tilted);
    ExpectNear(Point(r, {0, 0, 0}), {1, 1, 0});
}

TEST(D3dxVector, Functions) {
    D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), r;
    ExpectNear(*D3DXVec3Cross(&r, &x, &y), {0, 0, 1});
    D3DXVECTOR3 v(3, 4, 12);
    EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 13.0f);
    EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&v), 169.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&v, &y), 4.0f);
    ExpectNear(*D3DXVec3Normalize(&r, &v), {3 / 13.0f, 4 / 13.0f, 12 / 13.0f});
    D3DXVECTOR3 zero(0, 0, 0);
    EXPECT_EQ(*D3DXVec3Normalize(&r, &zero), zero);
    ExpectNear(*D3DXVec3Lerp(&r, &x, &v, 0.25f), {1.5f, 1, 3});
    ExpectNear(*D3DXVec3Minimize(&r, &v, &x), {1, 0, 0});
    ExpectNear(*D3DXVec3Maximize(&r, &v, &x), {3, 4, 12});

    // Transform keeps w; TransformCoord divides by it; TransformNormal ignores translation.
    D3DXMATRIX p;
    D3DXMatrixPerspectiveLH(&p, 2, 2, 1, 3);
    D3DXVECTOR3 pt(1, 1, 2);
    D3DXVECTOR4 w;
    D3DXVec3Transform(&w, &pt, &p);
    EXPECT_FLOAT_EQ(w.w, 2.0f);
    EXPECT_FLOAT_EQ(w.x, 1.0f);
    ExpectNear(*D3DXVec3TransformCoord(&r, &pt, &p), {0.5f, 0.5f, w.z / 2});
    D3DXMATRIX m = RotZ(kHalfPi) * Trans(10, 10, 10);
    ExpectNear(*D3DXVec3TransformNormal(&r, &x, &m), {0, 1, 0});
    D3DXVec3TransformCoord(&pt, &x, &m);  // in place
    ExpectNear(pt, {10, 11, 10});

    // Operators.
    EXPECT_EQ(x + y, D3DXVECTOR3(1, 1, 0));
    EXPECT_EQ(2.0f * v - v, v);
    EXPECT_EQ(-v / 2, D3DXVECTOR3(-1.5f, -2, -6));
    D3DXVECTOR4 a(1, 2, 3, 4), b(D3DXVECTOR3(1, 1, 1), 2);
    EXPECT_FLOAT_EQ(D3DXVec4Dot(&a, &b), 14.0f);
}

TEST(D3dxQuaternion, MultiplySlerpAndMatrixConversion) {
    D3DXQUATERNION qx, qy, q;
    D3DXVECTOR3 ax(1, 0, 0), ay(0, 1, 0);
    D3DXQuaternionRotationAxis(&qx, &ax, kHalfPi);
    D3DXQuaternionRotationAxis(&qy, &ay, kHalfPi);
    // qx * qy is the rotation qx followed by qy, like the matrices Rx * Ry.
    D3DXMATRIX m;
    ExpectNear(*D3DXMatrixRotationQuaternion(&m, &(q = qx * qy)), RotX(kHalfPi) * RotY(kHalfPi));

    // Matrix -> quaternion -> matrix, including the branches for negative traces (half turns).
    const D3DXMATRIX rotations[] = {RotY(0.5f) * RotX(-0.3f), RotX(D3DX_PI), RotY(D3DX_PI), RotZ(D3DX_PI),
                                    RotX(3.0f) * RotZ(0.2f)};
    for (const D3DXMATRIX& r : rotations) {
        D3DXQuaternionRotationMatrix(&q, &r);
        EXPECT_NEAR(D3DXQuaternionLength(&q), 1.0f, 1e-5f);
        ExpectNear(*D3DXMatrixRotationQuaternion(&m, &q), r);
    }

    D3DXQUATERNION id, half;
    D3DXQuaternionIdentity(&id);
    D3DXQuaternionSlerp(&half, &id, &qy, 0.5f);
    D3DXQuaternionRotationAxis(&q, &ay, kHalfPi / 2);
    EXPECT_NEAR(half.y, q.y, kTol);
    EXPECT_NEAR(half.w, q.w, kTol);
    D3DXQuaternionSlerp(&half, &id, &qy, 0.0f);
    EXPECT_NEAR(half.w, 1.0f, kTol);
    D3DXQuaternionSlerp(&half, &id, &qy, 1.0f);
    EXPECT_NEAR(half.y, qy.y, kTol);
    // -qy is the same rotation: the shorter arc gives the same middle rotation (sign aside).
    D3DXQUATERNION negated = -qy, viaNeg;
    D3DXQuaternionSlerp(&viaNeg, &id, &negated, 0.5f);
    D3DXQuaternionSlerp(&half, &id, &qy, 0.5f);
    EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&viaNeg, &half)), 1.0f, kTol);

    D3DXQUATERNION c, n(0, 3, 0, 4);
    D3DXQuaternionConjugate(&c, &qx);
    D3DXQUATERNION prod = qx * c;
    EXPECT_NEAR(prod.w, 1.0f, kTol);
    D3DXQuaternionNormalize(&n, &n);
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    EXPECT_FLOAT_EQ(n.w, 0.8f);
}

TEST(D3dxPlane, Functions) {
    // The min-x side mirror of the tank: corners (x, maxY, 0), (x, maxY, maxZ), (x, minY, 0).
    D3DXVECTOR3 c1(1.5f, 50, 0), c2(1.5f, 50, 80), c3(1.5f, 0, 0);
    D3DXPLANE p;
    D3DXPlaneFromPoints(&p, &c1, &c2, &c3);
    EXPECT_NEAR(p.a, 1.0f, kTol);
    EXPECT_NEAR(p.b, 0.0f, kTol);
    EXPECT_NEAR(p.c, 0.0f, kTol);
    EXPECT_NEAR(p.d, -1.5f, kTol);
    D3DXVECTOR3 inside(10, 0, 0);
    EXPECT_NEAR(D3DXPlaneDotCoord(&p, &inside), 8.5f, kTol);
    EXPECT_NEAR(D3DXPlaneDotNormal(&p, &inside), 10.0f, kTol);

    D3DXPLANE raw(0, 3, 4, 10), n;
    D3DXPlaneNormalize(&n, &raw);
    EXPECT_FLOAT_EQ(n.b, 0.6f);
    EXPECT_FLOAT_EQ(n.c, 0.8f);
    EXPECT_FLOAT_EQ(n.d, 2.0f);

    // Moving the plane y = 0 up by 3: transform by the inverse transpose of the translation.
    D3DXPLANE floor(0, 1, 0, 0), moved;
    D3DXMATRIX t = Trans(0, 3, 0), it;
    D3DXMatrixInverse(&it, nullptr, &t);
    D3DXMatrixTranspose(&it, &it);
    D3DXPlaneTransform(&moved, &floor, &it);
    EXPECT_NEAR(moved.b, 1.0f, kTol);
    EXPECT_NEAR(moved.d, -3.0f, kTol);

    D3DXVECTOR3 hit, a(1, 1, 1), b(1, 1, 2), q(0, 0, -1), r(0, 0, 1);
    D3DXPLANE z0(0, 0, 1, 0);
    ASSERT_NE(D3DXPlaneIntersectLine(&hit, &z0, &q, &r), nullptr);
    ExpectNear(hit, {0, 0, 0});
    ASSERT_NE(D3DXPlaneIntersectLine(&hit, &z0, &a, &b), nullptr);  // a line, not a segment
    ExpectNear(hit, {1, 1, 0});
    D3DXVECTOR3 s(0, 0, 5), e(1, 0, 5);
    EXPECT_EQ(D3DXPlaneIntersectLine(&hit, &z0, &s, &e), nullptr);
}

TEST(D3dxColor, PacksAndUnpacksA8R8G8B8) {
    D3DXCOLOR c(0x80FF4000u);
    EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 64 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_EQ(DWORD(c), 0x80FF4000u);
    EXPECT_EQ(DWORD(D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f)), 0xFFFF0080u);  // clamped, rounded
    D3DXCOLOR sum = D3DXCOLOR(0.25f, 0.5f, 0, 1) * 2.0f + D3DXCOLOR(0, 0, 0.5f, 0);
    EXPECT_EQ(sum, D3DXCOLOR(0.5f, 1, 0.5f, 2));
    const D3DCOLORVALUE& v = sum;
    EXPECT_FLOAT_EQ(v.g, 1.0f);
}

TEST(D3dxBuffer, ReferenceCountedZeroedBytes) {
    LPD3DXBUFFER b = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(12, &b), S_OK);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetBufferSize(), 12u);
    const auto* bytes = static_cast<const unsigned char*>(b->GetBufferPointer());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bytes[i], 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % alignof(uint32_t), 0u);
    EXPECT_EQ(b->AddRef(), 2u);
    EXPECT_EQ(b->Release(), 1u);
    EXPECT_EQ(b->Release(), 0u);
    EXPECT_EQ(D3DXCreateBuffer(4, nullptr), D3DERR_INVALIDCALL);
    LPD3DXBUFFER empty = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(0, &empty), S_OK);
    EXPECT_EQ(empty->GetBufferSize(), 0u);
    EXPECT_NE(empty->GetBufferPointer(), nullptr);
    empty->Release();
}

}  // namespace
