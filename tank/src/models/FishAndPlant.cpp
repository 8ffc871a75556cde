// Skinned models drawn per instance: fish (body and eight translucent parts) and plants.
#include <cmath>

#include "tank/TankObjects.h"

namespace {

// Order of the translucent parts (groups 1 + e) by heading sector of 45 degrees.
constexpr int kPartOrder[8][8] = {
    {3, 1, 2, 0, 6, 4, 7, 5}, {2, 3, 6, 1, 7, 0, 5, 4}, {6, 2, 7, 3, 5, 1, 4, 0}, {7, 6, 5, 2, 4, 3, 0, 1},
    {5, 7, 4, 6, 0, 2, 1, 3}, {4, 5, 0, 7, 1, 6, 3, 2}, {0, 4, 1, 5, 3, 7, 2, 6}, {1, 0, 3, 4, 2, 5, 6, 7},
};

bool EndsBoneList(uint16_t id) { return id == tank::kBoneListEnd || id == tank::kBoneListEndOneAnimation; }

}  // namespace

CFishObject_DX::~CFishObject_DX() {
    m_pAnimationTable.reset();
    m_pSpecies.reset();
}

bool CFishObject_DX::BuildVertexBuffers(IDirect3DDevice9* device, InstanceBuffers* ib) {
    return BuildInstanceBuffers(device, ib, m_pLastBuffers);
}

void CFishObject_DX::UpdateAnimation(int32_t workGroup, InstanceBuffers* ib, int32_t animation, int32_t frame,
                                     const int32_t* drives) {
    if (!m_pAnimationTable || !ib || !m_pSkinnedModel) return;
    if (!TakeFrame(workGroup, ib)) return;
    const tank::FishAnimationTable& t = *m_pAnimationTable;
    CSkinnedModel& skin = *m_pSkinnedModel;
    skin.ClearOverrides();
    if (drives) {
        for (int i = 0; i < tank::kAnimationCount; ++i) {
            const int32_t d = drives[i];
            if (d < 0) continue;
            const int32_t f = t.firstFrame[i] + static_cast<int32_t>((int64_t(d >> 5) * t.length[i]) / 1024);
            for (int k = 0; k < 5 && !EndsBoneList(t.boneIds[i][k]); ++k) skin.AddOverride(t.boneIds[i][k], f);
        }
    }
    // Animation numbers past the table (39 is "none") have no base animation.
    const bool known = animation >= 0 && animation < tank::kAnimationCount;
    skin.Update(ib, known ? t.firstFrame[animation] : 0, known ? t.length[animation] : 0, frame, workGroup != -1);
    RefillCurrentBuffers(ib);
    ib->m_nSkippedFrames = 0;
    ib->m_nCurrent ^= 1;
    ib->m_bSlotsInitialised = 1;
    ib->m_bOneAnimation = known && t.boneIds[animation][0] == tank::kBoneListEndOneAnimation ? 1 : 0;
}

void CFishObject_DX::Draw(IDirect3DDevice9* device, InstanceBuffers* ib, ModelDrawContext& ctx, float opacity,
                          int32_t pass) {
    if (!ib) return;
    SetWorld(device, ctx);
    if (pass == 0) {
        const bool fade = opacity < 1.0f && !ctx.bMirrorPass;
        const BOOL wasOn = ctx.bBlendingOn;
        if (fade) {
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            ctx.bBlendingOn = TRUE;
        }
        DrawInstanceGroup(device, ib, ctx, 0, opacity, m_pLastBuffers);
        if (fade) {
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            ctx.bBlendingOn = wasOn;
        }
        return;
    }
    int row = static_cast<int>(std::fmod(m_vRotation.y, 360.0f) / 45.0f);
    row = row < 0 ? 0 : (row > 7 ? 7 : row);
    for (int e : kPartOrder[row]) DrawInstanceGroup(device, ib, ctx, 1 + e, opacity, m_pLastBuffers);
}

CPlantObject_DX::~CPlantObject_DX() { m_pPlantBlock.reset(); }

bool CPlantObject_DX::BuildVertexBuffers(IDirect3DDevice9* device, InstanceBuffers* ib) {
    return BuildInstanceBuffers(device, ib, m_pLastBuffers);
}

void CPlantObject_DX::UpdateAnimation(int32_t workGroup, InstanceBuffers* ib, const int32_t* drives) {
    if (!m_pPlantBlock || !ib || !m_pSkinnedModel) return;
    if (!TakeFrame(workGroup, ib)) return;
    const tank::PlantAnimationBlock& b = *m_pPlantBlock;
    CSkinnedModel& skin = *m_pSkinnedModel;
    skin.ClearOverrides();
    if (drives) {
        const int32_t n = b.entryCount < 0 ? 0
                                           : (b.entryCount > tank::kPlantEntries ? tank::kPlantEntries : b.entryCount);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t d = b.sharedDrive ? drives[0] : drives[i];
            const int32_t f = b.offset[i] + static_cast<int32_t>((int64_t(d) * b.scale[i]) / 1024);
            for (int k = 0; k < tank::kPlantBonesPerEntry && !EndsBoneList(b.boneIds[i][k]); ++k)
                skin.AddOverride(b.boneIds[i][k], f);
        }
    }
    skin.Update(ib, 0, 0, 0, workGroup != -1);
    RefillCurrentBuffers(ib);
    ib->m_nCurrent ^= 1;
    ib->m_nSkippedFrames = 0;
}

void CPlantObject_DX::Draw(IDirect3DDevice9* device, InstanceBuffers* ib, ModelDrawContext& ctx, float opacity,
                           int32_t pass) {
    if (!ib) return;
    if (pass == 1 && ctx.pFootprintBuffer && !ctx.pExtra) DrawFootprint(device, ctx);
    SetWorld(device, ctx);
    const MeshRecord* mesh = FirstMesh();
    if (!mesh) return;
    for (int32_t g = 0; g < ib->m_nGroupCount && g < int32_t(mesh->groups.size()); ++g) {
        const bool translucent = mesh->groups[g].translucent || opacity < 1.0f;
        if (translucent != (pass == 1)) continue;
        DrawInstanceGroup(device, ib, ctx, g, opacity, m_pLastBuffers);
    }
}
