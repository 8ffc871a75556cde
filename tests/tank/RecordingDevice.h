// A recording Direct3D device on a scripted adapter, for the model-class tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "d3d9/d3d9.h"
#include "d3d9/layer.h"
#include "headless_frames.h"
#include "d3dx9/shader.h"
#include "tank/TankObjects.h"

namespace tanktest {

class RecordingDevice {
public:
    RecordingDevice() {
        d3d9::AdapterProfile a;
        a.description = "Test adapter";
        a.desktop = {640, 480, 60, D3DFMT_X8R8G8B8};
        a.modes = {a.desktop};
        std::vector<d3d9::AdapterProfile> adapters = {a};
        d3d = d3d9::CreateDirect3D(d3d9::Backend::Recording, &adapters);
        if (d3d) CreateHeadlessDevice(d3d, 640, 480, &device);
        recording = device ? d3d9::GetRecording(device) : nullptr;
    }
    ~RecordingDevice() {
        if (device) device->Release();
        if (d3d) d3d->Release();
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    d3d9::Recording* recording = nullptr;
};

// Declarations and two small shaders (static and tween) put into a draw context, as the renderer does.
class ShaderSet {
public:
    explicit ShaderSet(IDirect3DDevice9* device) {
        const D3DVERTEXELEMENT9 stat[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
                                          {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
        const D3DVERTEXELEMENT9 tween[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                           {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
                                           {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                           {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
                                           {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 1},
                                           {1, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
                                           D3DDECL_END()};
        EXPECT_EQ(device->CreateVertexDeclaration(stat, &staticDeclaration), S_OK);
        EXPECT_EQ(device->CreateVertexDeclaration(tween, &tweenDeclaration), S_OK);
        staticShader = Assemble(device,
                                "vs_1_1\ndcl_position v0\ndcl_normal v3\ndcl_texcoord v6\n"
                                "m4x4 oPos, v0, c4\nmov oD0, c1\nmov oT0, v6\n");
        tweenShader = Assemble(device,
                               "vs_1_1\ndcl_position v0\ndcl_normal v3\ndcl_texcoord v6\n"
                               "dcl_position1 v8\ndcl_normal1 v11\ndcl_texcoord1 v14\n"
                               "mul r0, v0, c2.x\nmad r0, v8, c2.y, r0\nm4x4 oPos, r0, c4\nmov oD0, c1\nmov oT0, v6\n");
    }
    ~ShaderSet() {
        for (IDirect3DObject9* o :
             {static_cast<IDirect3DObject9*>(staticDeclaration), static_cast<IDirect3DObject9*>(tweenDeclaration),
              static_cast<IDirect3DObject9*>(staticShader), static_cast<IDirect3DObject9*>(tweenShader)})
            if (o) o->Release();
    }
    void Fill(ModelDrawContext& ctx) const {
        ctx.pStaticShader = staticShader;
        ctx.pTweenShader = tweenShader;
        ctx.pStaticDeclaration = staticDeclaration;
        ctx.pTweenDeclaration = tweenDeclaration;
    }
    IDirect3DVertexDeclaration9* staticDeclaration = nullptr;
    IDirect3DVertexDeclaration9* tweenDeclaration = nullptr;
    IDirect3DVertexShader9* staticShader = nullptr;
    IDirect3DVertexShader9* tweenShader = nullptr;

private:
    static IDirect3DVertexShader9* Assemble(IDirect3DDevice9* device, const char* text) {
        LPD3DXBUFFER code = nullptr, errors = nullptr;
        HRESULT hr = D3DXAssembleShader(text, UINT(strlen(text)), nullptr, nullptr, 0, &code, &errors);
        EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        IDirect3DVertexShader9* shader = nullptr;
        if (code) device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
        if (code) code->Release();
        if (errors) errors->Release();
        return shader;
    }
};

}  // namespace tanktest
