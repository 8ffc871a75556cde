// Device state: set and get, the checks of what lies outside the subset, and state blocks.
#include <algorithm>
#include <cstring>

#include "device.h"
#include "names.h"
#include "unsupported.h"

namespace d3d9impl {

namespace {

Texture* AsTexture(IDirect3DBaseTexture9* t) { return static_cast<Texture*>(t); }

}  // namespace

void Device::CheckRenderState(D3DRENDERSTATETYPE s, DWORD v) {
    auto report = [&](const char* what) { ReportUnsupported(what); };
    switch (s) {
        case D3DRS_ZENABLE:
            if (v == D3DZB_USEW) report("w-buffering (z-buffering is used)");
            break;
        case D3DRS_SHADEMODE:
            if (v != D3DSHADE_GOURAUD) report("flat and Phong shading (Gouraud shading is used)");
            break;
        case D3DRS_FOGTABLEMODE:
            if (v != D3DFOG_NONE) report("table fog (computed per vertex instead)");
            break;
        case D3DRS_STENCILENABLE:
        case D3DRS_TWOSIDEDSTENCILMODE:
            if (v) report("stencil test");
            break;
        case D3DRS_VERTEXBLEND:
            if (v != D3DVBF_DISABLE) report("vertex blending");
            break;
        case D3DRS_INDEXEDVERTEXBLENDENABLE:
            if (v) report("indexed vertex blending");
            break;
        case D3DRS_POINTSPRITEENABLE:
        case D3DRS_POINTSCALEENABLE:
            if (v) report("point sprites and point scaling");
            break;
        case D3DRS_POINTSIZE:
            if (AsFloat(v) != 1.0f) report("point sizes other than 1");
            break;
        case D3DRS_SCISSORTESTENABLE:
            if (v) report("scissor test");
            break;
        case D3DRS_DEPTHBIAS:
        case D3DRS_SLOPESCALEDEPTHBIAS:
            if (AsFloat(v) != 0.0f) report("depth bias");
            break;
        case D3DRS_CLIPPING:
            if (!v) report("D3DRS_CLIPPING off (geometry is still clipped)");
            break;
        case D3DRS_SRGBWRITEENABLE:
            if (v) report("sRGB writes");
            break;
        case D3DRS_ANTIALIASEDLINEENABLE:
            if (v) report("antialiased lines");
            break;
        case D3DRS_ENABLEADAPTIVETESSELLATION:
            if (v) report("adaptive tessellation");
            break;
        default:
            if ((s >= D3DRS_WRAP0 && s <= D3DRS_WRAP7) || (s >= D3DRS_WRAP8 && s <= D3DRS_WRAP15)) {
                if (v) report("texture wrapping render states");
            }
            break;
    }
}

void Device::CheckStageState(DWORD, D3DTEXTURESTAGESTATETYPE t, DWORD v) {
    if (t == D3DTSS_TEXTURETRANSFORMFLAGS && v != D3DTTFF_DISABLE) ReportUnsupported("texture transforms");
    if (t == D3DTSS_TEXCOORDINDEX && ((v & 0xFFFF0000u) != 0 || (v & 0xFFFF) >= 8))
        ReportUnsupported("generated texture coordinates");
}

void Device::CheckSamplerState(DWORD, D3DSAMPLERSTATETYPE t, DWORD v) {
    if ((t == D3DSAMP_ADDRESSU || t == D3DSAMP_ADDRESSV) && v == D3DTADDRESS_MIRRORONCE)
        ReportUnsupported("mirror-once addressing (clamp is used)");
    if ((t == D3DSAMP_MINFILTER || t == D3DSAMP_MAGFILTER || t == D3DSAMP_MIPFILTER) && v > D3DTEXF_ANISOTROPIC)
        ReportUnsupported("pyramidal and Gaussian filters (linear is used)");
    if (t == D3DSAMP_SRGBTEXTURE && v) ReportUnsupported("sRGB textures");
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE s, DWORD v) {
    const char* name = s < kRenderStateCount ? RenderStateName(s) : nullptr;
    if (!name) return D3DERR_INVALIDCALL;
    if (m_recordingBlock) {
        m_recordingBlock->mask.renderStates.set(s);
        m_recordingBlock->values.renderStates[s] = v;
        return D3D_OK;
    }
    CheckRenderState(s, v);
    m_state.renderStates[s] = v;
    Log("SetRenderState(%s, %u)", name, unsigned(v));
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) {
    if (!v || s >= kRenderStateCount || !RenderStateName(s)) return D3DERR_INVALIDCALL;
    *v = m_state.renderStates[s];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD v) {
    const char* name = t < kStageStateCount ? StageStateName(t) : nullptr;
    if (stage >= kStageCount || !name) return D3DERR_INVALIDCALL;
    if (m_recordingBlock) {
        m_recordingBlock->mask.stageStates.set(stage * kStageStateCount + t);
        m_recordingBlock->values.stageStates[stage][t] = v;
        return D3D_OK;
    }
    CheckStageState(stage, t, v);
    m_state.stageStates[stage][t] = v;
    Log("SetTextureStageState(%u, %s, %u)", unsigned(stage), name, unsigned(v));
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD* v) {
    if (!v || stage >= kStageCount || t >= kStageStateCount || !StageStateName(t)) return D3DERR_INVALIDCALL;
    *v = m_state.stageStates[stage][t];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE t, DWORD v) {
    const char* name = t < kSamplerStateCount ? SamplerStateName(t) : nullptr;
    if (sampler >= kSamplerCount) {
        ReportUnsupported("displacement-map and vertex texture samplers");
        return D3DERR_INVALIDCALL;
    }
    if (!name) return D3DERR_INVALIDCALL;
    if (m_recordingBlock) {
        m_recordingBlock->mask.samplerStates.set(sampler * kSamplerStateCount + t);
        m_recordingBlock->values.samplerStates[sampler][t] = v;
        return D3D_OK;
    }
    CheckSamplerState(sampler, t, v);
    m_state.samplerStates[sampler][t] = v;
    Log("SetSamplerState(%u, %s, %u)", unsigned(sampler), name, unsigned(v));
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE t, DWORD* v) {
    if (!v || sampler >= kSamplerCount || t >= kSamplerStateCount || !SamplerStateName(t)) return D3DERR_INVALIDCALL;
    *v = m_state.samplerStates[sampler][t];
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    if (stage >= kStageCount) {
        ReportUnsupported("displacement-map and vertex texture samplers");
        return D3DERR_INVALIDCALL;
    }
    Texture* t = AsTexture(texture);
    if (t && t->GetOwner() != this) return D3DERR_INVALIDCALL;
    if (m_recordingBlock) {
        m_recordingBlock->mask.textures.set(stage);
        Bind(m_recordingBlock->values.textures[stage], t);
        return D3D_OK;
    }
    Bind(m_state.textures[stage], t);
    Log("SetTexture(%u, %s)", unsigned(stage), t ? t->Label() : "null");
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** out) {
    if (!out || stage >= kStageCount) return D3DERR_INVALIDCALL;
    *out = m_state.textures[stage];
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) {
    if (!m) return D3DERR_INVALIDCALL;
    int slot = TransformSlot(state);
    if (slot < 0) {
        if (unsigned(state) > 256 && unsigned(state) < 512) {
            ReportUnsupported("world matrices above 0 (vertex blending)");
            return D3D_OK;
        }
        return D3DERR_INVALIDCALL;
    }
    if (m_recordingBlock) {
        m_recordingBlock->mask.transforms.set(slot);
        m_recordingBlock->values.transforms[slot] = *m;
        return D3D_OK;
    }
    m_state.transforms[slot] = *m;
    Log("SetTransform(%u)", unsigned(state));
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) {
    int slot = TransformSlot(state);
    if (!m || slot < 0) return D3DERR_INVALIDCALL;
    *m = m_state.transforms[slot];
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* vp) {
    if (!vp || vp->Width == 0 || vp->Height == 0 || uint64_t(vp->X) + vp->Width > m_pp.BackBufferWidth ||
        uint64_t(vp->Y) + vp->Height > m_pp.BackBufferHeight || vp->MinZ < 0.0f || vp->MaxZ > 1.0f ||
        vp->MinZ > vp->MaxZ)
        return D3DERR_INVALIDCALL;
    if (m_recordingBlock) {
        m_recordingBlock->mask.viewport = true;
        m_recordingBlock->values.viewport = *vp;
        return D3D_OK;
    }
    m_state.viewport = *vp;
    Log("SetViewport(%u, %u, %u, %u)", unsigned(vp->X), unsigned(vp->Y), unsigned(vp->Width), unsigned(vp->Height));
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    *vp = m_state.viewport;
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* m) {
    if (!m) return D3DERR_INVALIDCALL;
    if (m_recordingBlock) {
        m_recordingBlock->mask.material = true;
        m_recordingBlock->values.material = *m;
        return D3D_OK;
    }
    m_state.material = *m;
    Log("SetMaterial(%g, %g, %g, %g)", m->Diffuse.r, m->Diffuse.g, m->Diffuse.b, m->Diffuse.a);
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* m) {
    if (!m) return D3DERR_INVALIDCALL;
    *m = m_state.material;
    return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light) {
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
    if (m_recordingBlock) {
        m_recordingBlock->mask.lights.insert(index);
        m_recordingBlock->values.lights[index].light = *light;
        return D3D_OK;
    }
    m_state.lights[index].light = *light;
    Log("SetLight(%u, %u)", unsigned(index), unsigned(light->Type));
    return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9* light) {
    auto it = m_state.lights.find(index);
    if (!light || it == m_state.lights.end()) return D3DERR_INVALIDCALL;
    *light = it->second.light;
    return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
    DeviceState& target = m_recordingBlock ? m_recordingBlock->values : m_state;
    auto it = target.lights.find(index);
    if (it == target.lights.end()) {
        it = target.lights.emplace(index, LightSlot{}).first;
        it->second.light = DefaultLight();
    }
    it->second.enabled = enable != FALSE;
    if (m_recordingBlock) {
        m_recordingBlock->mask.lightEnables.insert(index);
        return D3D_OK;
    }
    Log("LightEnable(%u, %d)", unsigned(index), enable ? 1 : 0);
    return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
    auto it = m_state.lights.find(index);
    if (!enable || it == m_state.lights.end()) return D3DERR_INVALIDCALL;
    *enable = it->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT Device::SetClipPlane(DWORD index, const float* plane) {
    if (!plane || index >= kClipPlaneCount) return D3DERR_INVALIDCALL;
    if (m_recordingBlock) {
        m_recordingBlock->mask.clipPlanes.set(index);
        std::memcpy(m_recordingBlock->values.clipPlanes[index], plane, 16);
        return D3D_OK;
    }
    std::memcpy(m_state.clipPlanes[index], plane, 16);
    Log("SetClipPlane(%u, %g, %g, %g, %g)", unsigned(index), plane[0], plane[1], plane[2], plane[3]);
    return D3D_OK;
}

HRESULT Device::GetClipPlane(DWORD index, float* plane) {
    if (!plane || index >= kClipPlaneCount) return D3DERR_INVALIDCALL;
    std::memcpy(plane, m_state.clipPlanes[index], 16);
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf) {
    VertexLayout layout;
    if (fvf != 0 && !LayoutFromFvf(fvf, layout)) ReportUnsupported("vertex formats with blend weights");
    if (m_recordingBlock) {
        m_recordingBlock->mask.vertexFormat = true;
        m_recordingBlock->values.fvf = fvf;
        Bind(m_recordingBlock->values.declaration, static_cast<VertexDeclaration*>(nullptr));
        return D3D_OK;
    }
    m_state.fvf = fvf;
    Bind(m_state.declaration, static_cast<VertexDeclaration*>(nullptr));
    Log("SetFVF(0x%x)", unsigned(fvf));
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf) {
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = m_state.fvf;
    return D3D_OK;
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    auto* d = static_cast<VertexDeclaration*>(declaration);
    if (d && d->GetOwner() != this) return D3DERR_INVALIDCALL;
    DeviceState& target = m_recordingBlock ? m_recordingBlock->values : m_state;
    Bind(target.declaration, d);
    target.fvf = d ? d->Layout().fvf : 0;
    if (m_recordingBlock) {
        m_recordingBlock->mask.vertexFormat = true;
        return D3D_OK;
    }
    Log("SetVertexDeclaration(%s)", d ? d->Label() : "null");
    return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = m_state.declaration;
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader) {
    auto* v = static_cast<VertexShader*>(shader);
    if (v && v->GetOwner() != this) return D3DERR_INVALIDCALL;
    if (m_recordingBlock) {
        m_recordingBlock->mask.vertexShader = true;
        Bind(m_recordingBlock->values.vertexShader, v);
        return D3D_OK;
    }
    Bind(m_state.vertexShader, v);
    Log("SetVertexShader(%s)", v ? v->Label() : "null");
    return D3D_OK;
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = m_state.vertexShader;
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    if (!data || start >= kConstantCount || count > kConstantCount - start) return D3DERR_INVALIDCALL;
    if (m_recordingBlock) {
        for (UINT i = 0; i < count; ++i) m_recordingBlock->mask.constants.set(start + i);
        std::memcpy(m_recordingBlock->values.constants[start], data, count * 16);
        return D3D_OK;
    }
    std::memcpy(m_state.constants[start], data, count * 16);
    Log("SetVertexShaderConstantF(%u, %u)", start, count);
    return D3D_OK;
}

HRESULT Device::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
    if (!data || start >= kConstantCount || count > kConstantCount - start) return D3DERR_INVALIDCALL;
    std::memcpy(data, m_state.constants[start], count * 16);
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    auto* b = static_cast<VertexBuffer*>(buffer);
    if (stream >= kStreamCount || (b && b->GetOwner() != this)) return D3DERR_INVALIDCALL;
    DeviceState& target = m_recordingBlock ? m_recordingBlock->values : m_state;
    Bind(target.streams[stream].buffer, b);
    target.streams[stream].offset = offset;
    target.streams[stream].stride = stride;
    if (m_recordingBlock) {
        m_recordingBlock->mask.streams.set(stream);
        return D3D_OK;
    }
    Log("SetStreamSource(%u, %s, %u, %u)", stream, b ? b->Label() : "null", offset, stride);
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** out, UINT* offset, UINT* stride) {
    if (!out || !offset || !stride || stream >= kStreamCount) return D3DERR_INVALIDCALL;
    const StreamBinding& s = m_state.streams[stream];
    *out = s.buffer;
    if (*out) (*out)->AddRef();
    *offset = s.offset;
    *stride = s.stride;
    return D3D_OK;
}

// --- State blocks ----------------------------------------------------------------------------------------

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (type < D3DSBT_ALL || type > D3DSBT_VERTEXSTATE || m_recordingBlock) return D3DERR_INVALIDCALL;
    if (type != D3DSBT_ALL) ReportUnsupported("pixel-state and vertex-state blocks (all states are saved)");
    auto* block = new StateBlock(this);
    StateMask& m = block->mask;
    for (unsigned s = 0; s < kRenderStateCount; ++s)
        if (RenderStateName(D3DRENDERSTATETYPE(s))) m.renderStates.set(s);
    for (unsigned st = 0; st < kStageCount; ++st)
        for (unsigned t = 0; t < kStageStateCount; ++t)
            if (StageStateName(D3DTEXTURESTAGESTATETYPE(t))) m.stageStates.set(st * kStageStateCount + t);
    for (unsigned sp = 0; sp < kSamplerCount; ++sp)
        for (unsigned t = 0; t < kSamplerStateCount; ++t)
            if (SamplerStateName(D3DSAMPLERSTATETYPE(t))) m.samplerStates.set(sp * kSamplerStateCount + t);
    m.textures.set();
    m.transforms.set();
    m.viewport = m.material = true;
    for (const auto& l : m_state.lights) {
        m.lights.insert(l.first);
        m.lightEnables.insert(l.first);
    }
    m.clipPlanes.set();
    m.vertexFormat = m.vertexShader = true;
    m.constants.set();
    m.streams.set();
    CaptureInto(*block);
    Log("CreateStateBlock(%u)", unsigned(type));
    *out = block;
    return D3D_OK;
}

HRESULT Device::BeginStateBlock() {
    if (m_recordingBlock) return D3DERR_INVALIDCALL;
    m_recordingBlock = new StateBlock(this);
    Log("BeginStateBlock");
    return D3D_OK;
}

HRESULT Device::EndStateBlock(IDirect3DStateBlock9** out) {
    if (!out || !m_recordingBlock) return D3DERR_INVALIDCALL;
    *out = m_recordingBlock;
    m_recordingBlock = nullptr;
    Log("EndStateBlock");
    return D3D_OK;
}

void Device::CaptureInto(StateBlock& block) {
    const StateMask& m = block.mask;
    DeviceState& v = block.values;
    for (unsigned s = 0; s < kRenderStateCount; ++s)
        if (m.renderStates[s]) v.renderStates[s] = m_state.renderStates[s];
    for (unsigned i = 0; i < kStageCount * kStageStateCount; ++i)
        if (m.stageStates[i])
            v.stageStates[i / kStageStateCount][i % kStageStateCount] = m_state.stageStates[i / kStageStateCount]
                                                                                           [i % kStageStateCount];
    for (unsigned i = 0; i < kSamplerCount * kSamplerStateCount; ++i)
        if (m.samplerStates[i])
            v.samplerStates[i / kSamplerStateCount][i % kSamplerStateCount] =
                m_state.samplerStates[i / kSamplerStateCount][i % kSamplerStateCount];
    for (unsigned i = 0; i < kStageCount; ++i)
        if (m.textures[i]) Bind(v.textures[i], m_state.textures[i]);
    for (unsigned i = 0; i < kTransformCount; ++i)
        if (m.transforms[i]) v.transforms[i] = m_state.transforms[i];
    if (m.viewport) v.viewport = m_state.viewport;
    if (m.material) v.material = m_state.material;
    for (DWORD index : m.lights) {
        auto it = m_state.lights.find(index);
        if (it != m_state.lights.end()) v.lights[index].light = it->second.light;
    }
    for (DWORD index : m.lightEnables) {
        auto it = m_state.lights.find(index);
        v.lights[index].enabled = it != m_state.lights.end() && it->second.enabled;
        if (it == m_state.lights.end() && !m.lights.count(index)) v.lights[index].light = DefaultLight();
    }
    for (unsigned i = 0; i < kClipPlaneCount; ++i)
        if (m.clipPlanes[i]) std::memcpy(v.clipPlanes[i], m_state.clipPlanes[i], 16);
    if (m.vertexFormat) {
        v.fvf = m_state.fvf;
        Bind(v.declaration, m_state.declaration);
    }
    if (m.vertexShader) Bind(v.vertexShader, m_state.vertexShader);
    for (unsigned i = 0; i < kConstantCount; ++i)
        if (m.constants[i]) std::memcpy(v.constants[i], m_state.constants[i], 16);
    for (unsigned i = 0; i < kStreamCount; ++i) {
        if (!m.streams[i]) continue;
        Bind(v.streams[i].buffer, m_state.streams[i].buffer);
        v.streams[i].offset = m_state.streams[i].offset;
        v.streams[i].stride = m_state.streams[i].stride;
    }
}

void Device::ApplyFrom(StateBlock& block) {
    const StateMask& m = block.mask;
    const DeviceState& v = block.values;
    for (unsigned s = 0; s < kRenderStateCount; ++s)
        if (m.renderStates[s]) SetRenderState(D3DRENDERSTATETYPE(s), v.renderStates[s]);
    for (unsigned i = 0; i < kStageCount * kStageStateCount; ++i)
        if (m.stageStates[i])
            SetTextureStageState(i / kStageStateCount, D3DTEXTURESTAGESTATETYPE(i % kStageStateCount),
                                 v.stageStates[i / kStageStateCount][i % kStageStateCount]);
    for (unsigned i = 0; i < kSamplerCount * kSamplerStateCount; ++i)
        if (m.samplerStates[i])
            SetSamplerState(i / kSamplerStateCount, D3DSAMPLERSTATETYPE(i % kSamplerStateCount),
                            v.samplerStates[i / kSamplerStateCount][i % kSamplerStateCount]);
    for (unsigned i = 0; i < kStageCount; ++i)
        if (m.textures[i]) SetTexture(i, v.textures[i]);
    static const D3DTRANSFORMSTATETYPE kSlots[kTransformCount] = {D3DTS_WORLD,    D3DTS_VIEW,     D3DTS_PROJECTION,
                                                                  D3DTS_TEXTURE0, D3DTS_TEXTURE1, D3DTS_TEXTURE2,
                                                                  D3DTS_TEXTURE3, D3DTS_TEXTURE4, D3DTS_TEXTURE5,
                                                                  D3DTS_TEXTURE6, D3DTS_TEXTURE7};
    for (unsigned i = 0; i < kTransformCount; ++i)
        if (m.transforms[i]) SetTransform(kSlots[i], &v.transforms[i]);
    if (m.viewport) {
        // A viewport captured for another back-buffer size is cut to the current one.
        D3DVIEWPORT9 vp = v.viewport;
        vp.X = std::min<DWORD>(vp.X, m_pp.BackBufferWidth - 1);
        vp.Y = std::min<DWORD>(vp.Y, m_pp.BackBufferHeight - 1);
        vp.Width = std::max<DWORD>(1, std::min<DWORD>(vp.Width, m_pp.BackBufferWidth - vp.X));
        vp.Height = std::max<DWORD>(1, std::min<DWORD>(vp.Height, m_pp.BackBufferHeight - vp.Y));
        SetViewport(&vp);
    }
    if (m.material) SetMaterial(&v.material);
    for (DWORD index : m.lights) {
        auto it = v.lights.find(index);
        if (it != v.lights.end()) SetLight(index, &it->second.light);
    }
    for (DWORD index : m.lightEnables) {
        auto it = v.lights.find(index);
        LightEnable(index, it != v.lights.end() && it->second.enabled);
    }
    for (unsigned i = 0; i < kClipPlaneCount; ++i)
        if (m.clipPlanes[i]) SetClipPlane(i, v.clipPlanes[i]);
    if (m.vertexFormat) {
        if (v.declaration)
            SetVertexDeclaration(v.declaration);
        else
            SetFVF(v.fvf);
    }
    if (m.vertexShader) SetVertexShader(v.vertexShader);
    for (unsigned i = 0; i < kConstantCount; ++i)
        if (m.constants[i]) SetVertexShaderConstantF(i, v.constants[i], 1);
    for (unsigned i = 0; i < kStreamCount; ++i)
        if (m.streams[i]) SetStreamSource(i, v.streams[i].buffer, v.streams[i].offset, v.streams[i].stride);
}

}  // namespace d3d9impl
