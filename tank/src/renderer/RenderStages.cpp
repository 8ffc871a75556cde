// The eight render stages: the reflections in the two side glasses (0 to 3) and in the water surface
// seen from below (5, 6), each through four clip planes, and the scene without mirrors (4, 7), every
// stage in an opaque and a translucent pass.
#include <cstring>

#include "Journal.h"
#include "d3dx9/math_functions.h"
#include "tank/TankRenderer.h"

namespace {

constexpr int32_t kNoMirror = -1;

// Mirror of a stage: A (0) for 0 and 1, B (1) for 2 and 3, C (2) for 5 and 6.
int32_t StageMirror(int32_t stage) {
    switch (stage) {
        case 0:
        case 1: return 0;
        case 2:
        case 3: return 1;
        case 5:
        case 6: return 2;
        default: return kNoMirror;
    }
}

bool IsReflectionStage(int32_t stage) { return stage == 1 || stage == 3 || stage == 6; }

void SetBlending(IDirect3DDevice9* d, BOOL on) {
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, on);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, on);
}

}  // namespace

void CTankRenderer::RenderStage(int32_t stage, const TankFrameOptions& options) {
    IDirect3DDevice9* d = m_pDevice;
    TraceCategory(u"Start Of Render Stage: %d", stage);
    // Without a tank there are no mirrors to draw.
    const bool noMirror = StageMirror(stage) != kNoMirror && !TankModel();
    if (noMirror || (m_fTurn == 0 && m_fTilt == 0 &&
                     (((stage == 0 || stage == 1) && !ViewReachesMinXWall()) ||
                      ((stage == 2 || stage == 3) && !ViewReachesMaxXWall())))) {
        Trace(u"Render Stage Culled Completely");
        return;
    }
    m_Context.pExtra = nullptr;
    m_Context.bMirrorPass = 0;
    SetStageMirror(stage);
    if (stage != 5) MarkVisible(stage, options);

    for (int32_t pass = 0; pass < 2; ++pass) {
        m_Context.fAlphaScale = stage == 6 ? 0.2f : 1.0f;
        if (pass == 1) {
            Trace(u"START OF ALPHA LOOP ////////");
            SetBlending(d, TRUE);
            m_Context.bBlendingOn = 1;
        } else {
            Trace(u"START OF NON-ALPHA LOOP ////");
            SetBlending(d, stage == 6 ? TRUE : FALSE);
            m_Context.bBlendingOn = stage == 6 ? 1 : 0;
        }
        d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        if (pass == 0 && (stage == 1 || stage == 3 || stage == 5) && m_Context.pExtra) DrawReflectedBackdrop(stage);
        if (stage == 5) continue;
        if (stage == 6 && pass == 0) {
            d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            Trace(u"Cleared Z-Buffer");
        }
        if (pass == 1) {
            for (int32_t i = 0; i < m_nRenderCount; ++i)
                if (m_pRenderList[i]->visible) DrawEntry(m_pRenderList[i], stage, pass, options);
        } else {
            for (int32_t i = m_nRenderCount - 1; i >= 0; --i)
                if (m_pRenderList[i]->visible) DrawEntry(m_pRenderList[i], stage, pass, options);
        }
        if (stage == 1 || stage == 3 || stage == 7) DrawTankParts(stage, pass);
    }
}

void CTankRenderer::SetStageMirror(int32_t stage) {
    IDirect3DDevice9* d = m_pDevice;
    const int32_t mirror = StageMirror(stage);
    if (mirror == kNoMirror) {
        m_pStageMirror = nullptr;
        d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        Trace(u"Clip Planes Cleared");
        return;
    }
    const TankMirror& m = m_Mirrors[mirror];
    m_pStageMirror = &m;
    m_Context.pExtra = &m.reflection;
    m_Context.bMirrorPass = mirror == 2 ? 1 : 0;
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // The planes through the camera point and each edge of the mirror's quad.
    const D3DXVECTOR3* c = m.corners;
    const D3DXVECTOR3* edges[4][2] = {{&c[1], &c[0]}, {&c[3], &c[1]}, {&c[2], &c[3]}, {&c[0], &c[2]}};
    for (DWORD i = 0; i < 4; ++i) {
        D3DXPLANE& plane = m_StageClipPlanes[i];
        D3DXPlaneFromPoints(&plane, edges[i][0], edges[i][1], &m_vCameraPoint);
        D3DXPlaneNormalize(&plane, &plane);
        D3DXPLANE clip;
        TransformPlaneToClipSpace(&plane, &clip);
        d->SetClipPlane(i, &clip.a);
    }
    d->SetRenderState(D3DRS_CLIPPLANEENABLE, 15);
    Trace(u"Clipping Planes Set");
}

void CTankRenderer::MarkVisible(int32_t stage, const TankFrameOptions& options) {
    const bool mirrorStage = m_pStageMirror != nullptr;
    for (int32_t i = 0; i < m_nRenderCount; ++i) {
        SceneInstance* e = m_pRenderList[i];
        const int32_t cat = e->category;
        const bool singleLight = cat == MODEL_MAIN_LIGHT || cat == MODEL_AUTOFEEDER;
        e->visible = 1;
        bool hidden = false, traced = true;
        if (cat == MODEL_FISH && options.renderMode != 0) {
            hidden = true;
            traced = false;
        } else if ((stage == 0 || stage == 2 || stage == 4) && !singleLight) {
            hidden = true;
        } else if (IsReflectionStage(stage) && !options.reflections) {
            hidden = true;
            traced = false;
        } else if (IsReflectionStage(stage) && singleLight) {
            hidden = true;
        } else if (stage == 7 && ((cat == MODEL_MAIN_LIGHT && options.renderMode != 2) || cat == MODEL_AUTOFEEDER)) {
            hidden = true;
        } else if ((IsReflectionStage(stage) || stage == 7) && e->position.x < 0 && e->position.z < 0) {
            hidden = true;
        } else if (cat == MODEL_BUBBLE_SOURCE || cat == MODEL_MAIN_LIGHT || cat == MODEL_FILTER ||
                   cat == MODEL_AUTOFEEDER) {
            hidden = false;
        } else if (e->model) {
            D3DXVECTOR3 centre = e->position + e->model->m_vSphereCentre;
            const float radius = e->model->m_fSphereRadius;
            if (mirrorStage) D3DXVec3TransformCoord(&centre, &centre, &m_pStageMirror->reflection);
            const auto outside = [&](const D3DXPLANE& p) { return D3DXPlaneDotCoord(&p, &centre) < -radius; };
            for (int k = 0; k < 4 && !hidden; ++k)
                hidden = outside(m_FrustumPlanes[k]) || (mirrorStage && outside(m_StageClipPlanes[k]));
        }
        if (!hidden) continue;
        e->visible = 0;
        if (traced) TraceCategory(u"Object Type Culled: %d", cat);
    }
}

void CTankRenderer::DrawReflectedBackdrop(int32_t stage) {
    CTankObject_DX* tank = TankModel();
    if (!tank) return;
    IDirect3DDevice9* d = m_pDevice;
    ModelDrawContext& ctx = m_Context;
    const D3DXMATRIX* stageMatrix = ctx.pExtra;
    const D3DXMATRIX& A = m_Mirrors[0].reflection;
    const D3DXMATRIX& B = m_Mirrors[1].reflection;
    const D3DXMATRIX& C = m_Mirrors[2].reflection;
    const BOOL mirrorPass = ctx.bMirrorPass;
    ctx.bMirrorPass = 1;
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    tank->SetPlacement(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), 1.0f, tank->m_pMarkerTextures[0],
                       tank->m_pMarkerTextures[1]);
    SetBlending(d, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    D3DXMATRIX twice;
    if (stage != 5) {
        twice = *stageMatrix * C;
        ctx.pExtra = &twice;
        tank->DrawPart(d, ctx, 0);
        Trace(u"RENDERED:  Floor and Back");
        ctx.pExtra = stageMatrix;
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        ctx.bMirrorPass = mirrorPass;
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        SetBlending(d, FALSE);
        d->SetRenderState(D3DRS_ZENABLE, TRUE);
        return;
    }
    twice = C * A;
    ctx.pExtra = &twice;
    tank->DrawPart(d, ctx, 0);
    Trace(u"RENDERED:  Floor and Back (left)");
    twice = C * B;
    tank->DrawPart(d, ctx, 0);
    Trace(u"RENDERED:  Floor and Back (right)");
    ctx.pExtra = &C;
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    ctx.bMirrorPass = mirrorPass;
    tank->DrawPart(d, ctx, 0);
    Trace(u"RENDERED:  Floor and Back (reflected backdrop)");
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    tank->DrawPart(d, ctx, 2);
    Trace(u"RENDERED:  Internal Sides");
    SetBlending(d, FALSE);
}

void CTankRenderer::DrawEntry(SceneInstance* e, int32_t stage, int32_t pass, const TankFrameOptions& options) {
    IDirect3DDevice9* d = m_pDevice;
    ModelDrawContext& ctx = m_Context;
    ctx.pFootprintBuffer = nullptr;
    if (options.renderMode != 0) {
        ctx.footprintColour[0] = 0.2f;
        ctx.footprintColour[1] = 0;
    }
    const auto place = [](CBaseTankObject_DX* model, const D3DXVECTOR3& position, const D3DXVECTOR3& rotation,
                          float scale) {
        model->SetPlacement(position, rotation, scale, model->m_pMarkerTextures[0], model->m_pMarkerTextures[1]);
    };
    // Footprint of a placed object; the selected one shows its placement state.
    const auto footprint = [&](int32_t category) {
        if (options.renderMode != 1) return;
        ctx.pFootprintBuffer = m_pMarkerQuad;
        if (m_nSelectedCategory != category || m_nSelectedId != e->id) return;
        ctx.footprintColour[0] = m_nPlacementState == 1 ? 0.0f : 1.0f;
        ctx.footprintColour[1] = m_nPlacementState == 2 ? 0.0f : 1.0f;
    };
    IDirect3DVertexShader9* const overlayStatic = ctx.pOverlayStaticShader;
    IDirect3DVertexShader9* const overlayTween = ctx.pOverlayTweenShader;
    const auto overlayOff = [&] { ctx.pOverlayStaticShader = ctx.pOverlayTweenShader = nullptr; };
    const auto overlayRestore = [&] {
        ctx.pOverlayStaticShader = overlayStatic;
        ctx.pOverlayTweenShader = overlayTween;
    };

    switch (e->category) {
        case MODEL_FISH: {
            auto* fish = static_cast<FishInstance*>(e);
            auto* model = static_cast<CFishObject_DX*>(fish->model);
            InstanceBuffers* ib = fish->buffers.get();
            FishRecord head;
            memcpy(static_cast<void*>(&head), fish->record, kFishRecordHeadSize);
            if (!model || !ib || head.bornInTank) return;
            if (pass == 1 && stage != 6) d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            place(model, ib->m_vPosition, ib->m_vRotation, fish->scale);
            model->Draw(d, ib, ctx, head.growth, pass);
            Trace(u"RENDERED:  Fish");
            d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
            return;
        }
        case MODEL_PLANT: {
            auto* plant = static_cast<PlantInstance*>(e);
            auto* model = static_cast<CPlantObject_DX*>(plant->model);
            if (!model || !plant->buffers) return;
            if (!options.ripples) overlayOff();
            footprint(MODEL_PLANT);
            place(model, e->position, e->rotation, e->scale);
            model->Draw(d, plant->buffers.get(), ctx, plant->record.opacity, pass);
            Trace(u"RENDERED:  Plant");
            overlayRestore();
            return;
        }
        case MODEL_BASIC: {
            auto* object = static_cast<ObjectInstance*>(e);
            auto* model = static_cast<CBasic3DObject_DX*>(e->model);
            if (!model) return;
            if (!options.ripples) overlayOff();
            footprint(MODEL_BASIC);
            place(model, e->position, e->rotation, e->scale);
            model->Draw(d, ctx, object->record.opacity, object->record.switchedOn && !m_bLightOn, pass);
            Trace(u"RENDERED:  Basic");
            overlayRestore();
            return;
        }
        case MODEL_FOOD: {
            auto* model = static_cast<CBasic3DObject_DX*>(m_pFood.get());
            if (!model) return;
            place(model, e->position, e->rotation, e->scale);
            model->Draw(d, ctx, 1.0f, true, pass);
            Trace(u"RENDERED:  Food");
            return;
        }
        case MODEL_MAIN_LIGHT:
        case MODEL_FILTER:
        case MODEL_AUTOFEEDER: {
            auto* object = static_cast<ObjectInstance*>(e);
            auto* model = static_cast<CBasic3DObject_DX*>(GetModel(e->category, 0));
            if (!model || (e->category == MODEL_FILTER && stage == 7)) return;
            if (e->category == MODEL_MAIN_LIGHT && options.renderMode == 2) {
                ctx.pFootprintBuffer = m_pMarkerQuad;
                ctx.footprintColour[0] = 0;
                ctx.footprintColour[1] = 1;
            }
            const bool fogOff = e->category != MODEL_FILTER;
            if (fogOff) d->SetRenderState(D3DRS_FOGENABLE, FALSE);
            place(model, e->position, e->rotation, e->scale);
            model->Draw(d, ctx, object->record.opacity, object->record.switchedOn != 0, pass);
            Trace(e->category == MODEL_MAIN_LIGHT ? u"RENDERED:  Main Light"
                  : e->category == MODEL_FILTER   ? u"RENDERED:  Filter"
                                                  : u"RENDERED:  AutoFeeder");
            if (fogOff) d->SetRenderState(D3DRS_FOGENABLE, TRUE);
            return;
        }
        case MODEL_LIGHT_BEAM: {
            auto* beam = static_cast<LightBeam*>(e);
            auto* model = static_cast<CBasic3DObject_DX*>(m_pBeam.get());
            const CTankObject_DX* tank = TankModel();
            if (pass != 1 || !m_bLightPresent || m_nLights == 0 || !model || !tank) return;
            d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            float far1 = 0, far2 = 0;
            if (BuildBeamQuad(&e->position, &m_vLightPositions[0], tank->m_vBoundsMax.x / 40.0f,
                              tank->m_vBoundsMax.y * 0.5f, &far1, &far2)) {
                place(model, e->position, e->rotation, e->scale);
                overlayOff();
                model->Draw(d, ctx, BeamAlpha(*beam, far1, far2), true, 1);
                Trace(u"RENDERED:  Beam of Light");
                overlayRestore();
            }
            d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
            return;
        }
        case MODEL_BUBBLE_SOURCE: {
            auto* bubble = static_cast<BubbleInstance*>(e);
            if (pass != 1 || !m_pBubbleStream || !m_pBubble) return;
            overlayOff();
            // The stream writes every bubble of the source; it takes no visible x range.
            m_pBubbleStream->Update(m_pBubble.get(), bubble->bubbleCount, bubble->bubblePositions, bubble->bubbleSizes);
            m_pBubbleStream->DrawStream(d, m_pBubble.get(), ctx, pass != 0);
            Trace(u"RENDERED:  Bubble Stream");
            overlayRestore();
            return;
        }
        default: return;
    }
}

void CTankRenderer::DrawTankParts(int32_t stage, int32_t pass) {
    CTankObject_DX* tank = TankModel();
    if (!tank) return;
    IDirect3DDevice9* d = m_pDevice;
    ModelDrawContext& ctx = m_Context;
    tank->SetPlacement(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), 1.0f, tank->m_pMarkerTextures[0],
                       tank->m_pMarkerTextures[1]);
    const auto blended = [&](BOOL on) {
        ctx.bBlendingOn = on;
        SetBlending(d, on);
    };
    const bool above = m_vCameraPoint.y >= tank->m_vBoundsMax.y;
    if (pass == 0) {
        tank->DrawPart(d, ctx, 0);
        Trace(u"RENDERED:  Floor and Back");
        if (above) {
            if (stage == 7) {
                blended(TRUE);
                tank->DrawPart(d, ctx, 2);
                Trace(u"RENDERED:  Internal Sides");
                blended(FALSE);
            }
        } else {
            blended(TRUE);
            if (stage == 7) {
                tank->DrawPart(d, ctx, 2);
                Trace(u"RENDERED:  Internal Sides");
            }
            tank->DrawPart(d, ctx, 1);
            Trace(u"RENDERED:  Surface");
            blended(FALSE);
        }
        if (stage != 7) return;
        for (int32_t i = 0; i < m_nRenderCount; ++i) {
            SceneInstance* e = m_pRenderList[i];
            if (e->category != MODEL_FILTER || !e->visible || !m_pFilter) continue;
            auto* model = static_cast<CBasic3DObject_DX*>(m_pFilter.get());
            const bool lit = static_cast<ObjectInstance*>(e)->record.switchedOn != 0;
            const float opacity = static_cast<ObjectInstance*>(e)->record.opacity;
            model->SetPlacement(e->position, e->rotation, e->scale, model->m_pMarkerTextures[0],
                                model->m_pMarkerTextures[1]);
            blended(FALSE);
            model->Draw(d, ctx, opacity, lit, 0);
            blended(TRUE);
            model->Draw(d, ctx, opacity, lit, 1);
            Trace(u"RENDERED:  Filter");
            break;
        }
        return;
    }
    if (above) {
        tank->DrawPart(d, ctx, 1);
        tank->DrawPart(d, ctx, 3);
        Trace(u"RENDERED:  Surface + Externals");
    } else {
        tank->DrawPart(d, ctx, 3);
        Trace(u"RENDERED:  Externals");
    }
}
