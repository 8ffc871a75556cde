// The item preview: one model drawn over the scene, centred in the preview rectangle, lit from above.
#include "d3dx9/math_functions.h"
#include "tank/TankRenderer.h"

namespace {

constexpr float kPreviewTankTurn = 30.0f;  // degrees about y

}  // namespace

bool CTankRenderer::RenderPreview(const float rotation[3], int32_t animationId, int32_t animationValue) {
    CBaseTankObject_DX* model = m_pPreviewModel.get();
    if (!model || !m_pDevice) return false;
    IDirect3DDevice9* device = m_pDevice;
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);

    D3DXMATRIX camera, view, perspective, shift, projection;
    D3DXMatrixAffineTransformation(&camera, 1.25f, nullptr, nullptr, nullptr);
    D3DXMatrixInverse(&view, nullptr, &camera);
    D3DXMatrixPerspectiveLH(&perspective, 2.0f * m_fNearHalfWidth, 6.0f, kNearPlane, kFarPlane);
    const float width = m_nBackBufferWidth > 0 ? float(m_nBackBufferWidth) : 1.0f;
    const float height = m_nBackBufferHeight > 0 ? float(m_nBackBufferHeight) : 1.0f;
    const float tx = 2.0f * ((m_nPreviewLeft + (m_nPreviewRight - m_nPreviewLeft) * 0.5f) / width) - 1.0f;
    const float ty = -(2.0f * ((m_nPreviewTop + (m_nPreviewBottom - m_nPreviewTop) * 0.5f) / height) - 1.0f);
    D3DXMatrixTranslation(&shift, tx, ty, 0);
    projection = perspective * shift;
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);

    // One white spot light straight above; the scene's context keeps its own values.
    const D3DXVECTOR3 lightPosition(0, 10000, 0), lightDirection(0, -1, 0);
    const float spot[4] = {1.0f, 0.3f, 0.2f, 0.1f};
    const float colour[3] = {1, 1, 1};
    const float ambient[4] = {1, 1, 1, 1};
    ModelDrawContext ctx = m_Context;
    ctx.pView = &view;
    ctx.pProjection = &projection;
    ctx.pExtra = nullptr;
    ctx.bMirrorPass = 0;
    ctx.nLights = 1;
    ctx.pLightPositions = &lightPosition;
    ctx.pLightDirections = &lightDirection;
    ctx.pLightSpots = spot;
    ctx.pLightColours = colour;
    ctx.pConstant22 = ambient;
    ctx.fAlphaScale = 1.0f;
    ctx.pFootprintBuffer = nullptr;
    ctx.pOverlayStaticShader = nullptr;
    ctx.pOverlayTweenShader = nullptr;

    // The light constants the frame render would load: light 0 as above, no light 1.
    const float zero[4] = {0, 0, 0, 0}, one[4] = {1, 1, 1, 1};
    const float lightColour[4] = {colour[0], colour[1], colour[2], 1.0f};
    device->SetVertexShaderConstantF(0, zero, 1);
    device->SetVertexShaderConstantF(21, one, 1);
    device->SetVertexShaderConstantF(32, spot, 1);
    device->SetVertexShaderConstantF(33, lightColour, 1);
    for (UINT r = 40; r < 44; ++r) device->SetVertexShaderConstantF(r, zero, 1);

    auto* fish = model->m_nKind == MODEL_FISH ? dynamic_cast<CFishObject_DX*>(model) : nullptr;
    auto* plant = model->m_nKind == MODEL_PLANT ? dynamic_cast<CPlantObject_DX*>(model) : nullptr;
    auto* tank = model->m_nKind == MODEL_TANK ? dynamic_cast<CTankObject_DX*>(model) : nullptr;
    auto* basic = model->m_nKind == MODEL_BASIC ? dynamic_cast<CBasic3DObject_DX*>(model) : nullptr;
    InstanceBuffers* buffers = m_pPreviewBuffers.get();
    for (int i = 0; i < 2; ++i) {
        if (fish) fish->UpdateAnimation(-1, buffers, animationId, animationValue, nullptr);
        if (plant) plant->UpdateAnimation(-1, buffers, nullptr);
    }
    if (fish)
        model->m_vRotation = D3DXVECTOR3(rotation ? rotation[0] : 0, rotation ? rotation[1] : 0,
                                         rotation ? rotation[2] : 0);
    else if (tank)
        model->m_vRotation = D3DXVECTOR3(0, kPreviewTankTurn, 0);
    else
        model->m_vRotation = D3DXVECTOR3(0, 0, 0);

    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    for (int32_t pass = 0; pass < 2; ++pass) {
        device->SetRenderState(D3DRS_ZWRITEENABLE, pass == 0 ? TRUE : FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, pass == 1 ? TRUE : FALSE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, pass == 1 ? TRUE : FALSE);
        ctx.bBlendingOn = pass;
        if (fish) {
            fish->Draw(device, buffers, ctx, 1.0f, pass);
        } else if (plant) {
            plant->Draw(device, buffers, ctx, 1.0f, pass);
        } else if (basic) {
            basic->Draw(device, ctx, 1.0f, true, pass);
        } else if (tank) {
            if (pass == 0) {
                tank->DrawPart(device, ctx, 0);
            } else {
                tank->DrawPart(device, ctx, 2);
                tank->DrawPart(device, ctx, 3);
            }
        }
    }
    // Back to the scene's states: depth writes on, no blending.
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);

    device->SetTransform(D3DTS_VIEW, &m_matView);
    device->SetTransform(D3DTS_PROJECTION, &m_matProjection);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    return true;
}

void CTankRenderer::ReleasePreview() {
    m_pPreviewBuffers.reset();
    if (m_pPreviewModel && IsModelFileCategory(m_pPreviewModel->m_nKind)) m_pPreviewModel.reset();
}
