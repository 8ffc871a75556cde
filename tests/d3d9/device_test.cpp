// Device rules shared by both back ends, checked on recording devices: reference counts, what blocks
// a reset, lost devices, parameter checks, locks, and the reports of uses outside the subset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "D3d9TestDevice.h"
#include "win32/debug.h"

using d3d9test::TestDevice;

namespace {

ULONG CountOf(IDirect3DObject9* o) {
    o->AddRef();
    return o->Release();
}

TEST(D3d9RefCounts, ResourcesHoldTheirDeviceAndBindingsKeepObjectsAlive) {
    unsigned baseline = d3d9::LiveObjectCount();
    {
        TestDevice t(d3d9::Backend::Recording, 16, 16);
        ASSERT_EQ(t.hr, D3D_OK);
        IDirect3DDevice9* dev = t.device;
        EXPECT_EQ(CountOf(t.d3d), 2u) << "the device holds the Direct3D object";
        EXPECT_EQ(CountOf(dev), 1u);

        IDirect3DTexture9* tex = nullptr;
        ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
        EXPECT_EQ(CountOf(dev), 2u);
        IDirect3DSurface9* level = nullptr;
        ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
        EXPECT_EQ(CountOf(tex), 2u) << "a level shares its texture's count";
        EXPECT_EQ(level->Release(), 1u);

        unsigned live = d3d9::LiveObjectCount();
        ASSERT_EQ(dev->SetTexture(0, tex), D3D_OK);
        EXPECT_EQ(CountOf(tex), 1u) << "bindings do not show in the count";
        EXPECT_EQ(tex->Release(), 0u);
        EXPECT_EQ(d3d9::LiveObjectCount(), live) << "still bound, still alive";
        EXPECT_EQ(CountOf(dev), 1u) << "a texture no caller holds does not hold the device";
        IDirect3DBaseTexture9* got = nullptr;
        ASSERT_EQ(dev->GetTexture(0, &got), D3D_OK);
        EXPECT_EQ(got, tex);
        EXPECT_EQ(CountOf(dev), 2u);
        EXPECT_EQ(got->Release(), 0u);
        dev->SetTexture(0, nullptr);
        EXPECT_EQ(d3d9::LiveObjectCount(), live - 1) << "unbound: gone";

        // State blocks keep what they hold.
        IDirect3DTexture9* held = nullptr;
        dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &held, nullptr);
        IDirect3DStateBlock9* block = nullptr;
        dev->BeginStateBlock();
        dev->SetTexture(1, held);
        ASSERT_EQ(dev->EndStateBlock(&block), D3D_OK);
        live = d3d9::LiveObjectCount();
        EXPECT_EQ(held->Release(), 0u);
        EXPECT_EQ(d3d9::LiveObjectCount(), live);
        EXPECT_EQ(block->Release(), 0u);
        EXPECT_EQ(d3d9::LiveObjectCount(), live - 2) << "the block and its texture";

        // A device released while a resource lives reports the reference (the framework's leak check).
        IDirect3DVertexBuffer9* vb = nullptr;
        ASSERT_EQ(dev->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
        EXPECT_EQ(dev->Release(), 1u);
        t.device = nullptr;
        EXPECT_EQ(CountOf(t.d3d), 2u) << "the device lives on through its buffer";
        EXPECT_EQ(vb->Release(), 0u);
        EXPECT_EQ(CountOf(t.d3d), 1u);
    }
    EXPECT_EQ(d3d9::LiveObjectCount(), baseline);
}

TEST(D3d9RefCounts, GetFunctionsAddAReference) {
    TestDevice t(d3d9::Backend::Recording, 16, 16);
    IDirect3DDevice9* dev = t.device;
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(CountOf(dev), 2u);
    EXPECT_EQ(back->Release(), 0u);
    EXPECT_EQ(CountOf(dev), 1u);
    IDirect3D9* d3d = nullptr;
    ASSERT_EQ(dev->GetDirect3D(&d3d), D3D_OK);
    EXPECT_EQ(d3d->Release(), 2u);
    IDirect3DVertexBuffer9* vb = nullptr;
    dev->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(vb->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, dev);
    EXPECT_EQ(owner->Release(), 2u);
    dev->SetStreamSource(0, vb, 0, 16);
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 1, stride = 0;
    ASSERT_EQ(dev->GetStreamSource(0, &stream, &offset, &stride), D3D_OK);
    EXPECT_EQ(stream, vb);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(stride, 16u);
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(vb->Release(), 0u);
}

// Default-pool resources, state blocks and back-buffer references must go before a reset.
TEST(D3d9Reset, WhatMustBeReleasedFirst) {
    struct Case {
        const char* name;
        std::function<IDirect3DObject9*(IDirect3DDevice9*)> make;
        bool blocks;
    } cases[] = {
        {"default texture",
         [](IDirect3DDevice9* d) {
             IDirect3DTexture9* t = nullptr;
             d->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr);
             return static_cast<IDirect3DObject9*>(t);
         },
         true},
        {"dynamic vertex buffer",
         [](IDirect3DDevice9* d) {
             IDirect3DVertexBuffer9* b = nullptr;
             d->CreateVertexBuffer(96, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &b, nullptr);
             return static_cast<IDirect3DObject9*>(b);
         },
         true},
        {"state block",
         [](IDirect3DDevice9* d) {
             IDirect3DStateBlock9* s = nullptr;
             d->CreateStateBlock(D3DSBT_ALL, &s);
             return static_cast<IDirect3DObject9*>(s);
         },
         true},
        {"back buffer",
         [](IDirect3DDevice9* d) {
             IDirect3DSurface9* s = nullptr;
             d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &s);
             return static_cast<IDirect3DObject9*>(s);
         },
         true},
        {"managed texture",
         [](IDirect3DDevice9* d) {
             IDirect3DTexture9* t = nullptr;
             d->CreateTexture(8, 8, 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t, nullptr);
             return static_cast<IDirect3DObject9*>(t);
         },
         false},
        {"system-memory texture",
         [](IDirect3DDevice9* d) {
             IDirect3DTexture9* t = nullptr;
             d->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &t, nullptr);
             return static_cast<IDirect3DObject9*>(t);
         },
         false},
        {"scratch surface",
         [](IDirect3DDevice9* d) {
             IDirect3DSurface9* s = nullptr;
             d->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &s, nullptr);
             return static_cast<IDirect3DObject9*>(s);
         },
         false},
        {"event query",
         [](IDirect3DDevice9* d) {
             IDirect3DQuery9* q = nullptr;
             d->CreateQuery(D3DQUERYTYPE_EVENT, &q);
             return static_cast<IDirect3DObject9*>(q);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDevice t(d3d9::Backend::Recording, 16, 16);
        IDirect3DObject9* object = c.make(t.device);
        ASSERT_NE(object, nullptr);
        D3DPRESENT_PARAMETERS pp = d3d9test::WindowedParameters(8, 8);
        EXPECT_EQ(t.device->Reset(&pp), c.blocks ? D3DERR_INVALIDCALL : D3D_OK);
        if (c.blocks) {
            EXPECT_EQ(t.device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
            object->Release();
            EXPECT_EQ(t.device->Reset(&pp), D3D_OK);
        } else {
            object->Release();
        }
        EXPECT_EQ(t.device->TestCooperativeLevel(), D3D_OK);
        EXPECT_EQ(pp.BackBufferWidth, 8u);
    }
}

TEST(D3d9Reset, RestoresDefaultsAndDropsBindings) {
    TestDevice t(d3d9::Backend::Recording, 16, 16);
    IDirect3DDevice9* dev = t.device;
    IDirect3DTexture9* tex = nullptr;
    dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr);
    dev->SetTexture(0, tex);
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    unsigned live = d3d9::LiveObjectCount();
    tex->Release();
    D3DPRESENT_PARAMETERS pp = d3d9test::WindowedParameters(32, 24);
    ASSERT_EQ(dev->Reset(&pp), D3D_OK);
    EXPECT_EQ(d3d9::LiveObjectCount(), live - 1);
    DWORD v = 0;
    dev->GetRenderState(D3DRS_FOGENABLE, &v);
    EXPECT_EQ(v, DWORD(FALSE));
    dev->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_DISABLE));
    D3DVIEWPORT9 vp{};
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 32u);
    EXPECT_EQ(vp.Height, 24u);
    dev->BeginStateBlock();
    EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL) << "while recording a state block";
    IDirect3DStateBlock9* block = nullptr;
    dev->EndStateBlock(&block);
    block->Release();
}

TEST(D3d9LostDevice, DrawsDoNothingAndPresentReports) {
    TestDevice t(d3d9::Backend::Recording, 16, 16);
    IDirect3DDevice9* dev = t.device;
    d3d9::LoseDevice(dev);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    const float v[3][4] = {};
    dev->SetFVF(D3DFVF_XYZRHW);
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, 16), D3D_OK);
    EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    IDirect3DSurface9* capture = nullptr;
    dev->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &capture, nullptr);
    EXPECT_EQ(dev->GetFrontBufferData(0, capture), D3DERR_DEVICELOST);
    capture->Release();
    D3DPRESENT_PARAMETERS pp = d3d9test::WindowedParameters(16, 16);
    EXPECT_EQ(dev->Reset(&pp), D3DERR_DEVICELOST);
    d3d9::EndDeviceLoss(dev);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    ASSERT_EQ(dev->Reset(&pp), D3D_OK);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(D3d9CreateDevice, PresentParameterChecks) {
    d3d9::AdapterProfile adapter = d3d9test::SmallAdapter(64, 48);
    adapter.modes.push_back({640, 480, 60, D3DFMT_X8R8G8B8});
    std::vector<d3d9::AdapterProfile> adapters = {adapter};
    IDirect3D9* d3d = d3d9::CreateDirect3D(d3d9::Backend::Recording, &adapters);
    struct Case {
        const char* name;
        std::function<void(D3DPRESENT_PARAMETERS&, DWORD&)> change;
        HRESULT expected;
    } cases[] = {
        {"windowed", [](D3DPRESENT_PARAMETERS&, DWORD&) {}, D3D_OK},
        {"listed full-screen mode",
         [](D3DPRESENT_PARAMETERS& p, DWORD&) {
             p.Windowed = FALSE;
             p.BackBufferWidth = 640;
             p.BackBufferHeight = 480;
             p.FullScreen_RefreshRateInHz = 60;
         },
         D3D_OK},
        {"unlisted full-screen mode",
         [](D3DPRESENT_PARAMETERS& p, DWORD&) {
             p.Windowed = FALSE;
             p.BackBufferWidth = 800;
             p.BackBufferHeight = 600;
         },
         D3DERR_INVALIDCALL},
        {"refresh rate in a window", [](D3DPRESENT_PARAMETERS& p, DWORD&) { p.FullScreen_RefreshRateInHz = 60; },
         D3DERR_INVALIDCALL},
        {"no size and no window", [](D3DPRESENT_PARAMETERS& p, DWORD&) { p.BackBufferWidth = 0; }, D3DERR_INVALIDCALL},
        {"depth format", [](D3DPRESENT_PARAMETERS& p, DWORD&) { p.AutoDepthStencilFormat = D3DFMT_D15S1; },
         D3DERR_INVALIDCALL},
        {"multisample quality", [](D3DPRESENT_PARAMETERS& p, DWORD&) { p.MultiSampleQuality = 1; }, D3DERR_INVALIDCALL},
        {"back-buffer format of another family",
         [](D3DPRESENT_PARAMETERS& p, DWORD&) { p.BackBufferFormat = D3DFMT_R5G6B5; }, D3DERR_NOTAVAILABLE},
        {"interval two in a window",
         [](D3DPRESENT_PARAMETERS& p, DWORD&) { p.PresentationInterval = D3DPRESENT_INTERVAL_TWO; },
         D3DERR_INVALIDCALL},
        {"no vertex processing", [](D3DPRESENT_PARAMETERS&, DWORD& f) { f = 0; }, D3DERR_INVALIDCALL},
        {"pure software device",
         [](D3DPRESENT_PARAMETERS&, DWORD& f) { f = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE; },
         D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DPRESENT_PARAMETERS pp = d3d9test::WindowedParameters(64, 48);
        DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
        c.change(pp, flags);
        IDirect3DDevice9* dev = nullptr;
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, flags, &pp, &dev), c.expected);
        EXPECT_EQ(dev != nullptr, c.expected == D3D_OK);
        if (dev) {
            D3DDISPLAYMODE mode{};
            dev->GetDisplayMode(0, &mode);
            EXPECT_EQ(mode.Width, pp.Windowed ? 64u : 640u);
            dev->Release();
        }
    }
    IDirect3DDevice9* dev = nullptr;
    D3DPRESENT_PARAMETERS pp = d3d9test::WindowedParameters(64, 48);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(D3d9Resources, TextureCreationAndLocks) {
    TestDevice t(d3d9::Backend::Recording, 16, 16);
    IDirect3DDevice9* dev = t.device;
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    EXPECT_EQ(tex->GetLevelCount(), 4u) << "8x2, 4x1, 2x1, 1x1";
    D3DSURFACE_DESC desc{};
    tex->GetLevelDesc(3, &desc);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    EXPECT_EQ(tex->GetLevelDesc(4, &desc), D3DERR_INVALIDCALL);

    RECT r = {3, 1, 5, 2};
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, &r, 0), D3D_OK);
    EXPECT_GE(lr.Pitch, 32);
    uint32_t value = 0x12345678;
    std::memcpy(lr.pBits, &value, 4);
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
    ASSERT_EQ(tex->UnlockRect(0), D3D_OK);
    EXPECT_EQ(tex->UnlockRect(0), D3DERR_INVALIDCALL);
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t read = 0;
    std::memcpy(&read, static_cast<uint8_t*>(lr.pBits) + lr.Pitch + 3 * 4, 4);
    EXPECT_EQ(read, value) << "the rectangle's first pixel";
    tex->UnlockRect(0);
    RECT outside = {0, 0, 9, 1};
    EXPECT_EQ(tex->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
    tex->Release();

    struct Case {
        UINT w, h, levels;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
        HRESULT expected;
    } cases[] = {
        {8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3D_OK},
        {8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DERR_NOTAVAILABLE},
        {8, 8, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {0, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {65536, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        IDirect3DTexture9* made = nullptr;
        EXPECT_EQ(dev->CreateTexture(c.w, c.h, c.levels, c.usage, c.format, c.pool, &made, nullptr), c.expected)
            << c.w << "x" << c.h << " " << c.format;
        if (made) {
            // A dynamic default-pool texture can be locked.
            EXPECT_EQ(made->LockRect(0, &lr, nullptr, D3DLOCK_DISCARD), D3D_OK);
            made->UnlockRect(0);
            made->Release();
        }
    }
}

TEST(D3d9Resources, VertexBufferLockRanges) {
    TestDevice t(d3d9::Backend::Recording, 16, 16);
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(t.device->CreateVertexBuffer(100, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    void* p = nullptr;
    EXPECT_EQ(vb->Lock(90, 20, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(vb->Lock(90, 0, &p, 0), D3D_OK) << "size 0 locks the rest";
    std::memset(p, 0xAB, 10);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    D3DVERTEXBUFFER_DESC desc{};
    vb->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 100u);
    vb->Release();
    IDirect3DVertexBuffer9* none = nullptr;
    EXPECT_EQ(t.device->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &none, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(t.device->CreateVertexBuffer(16, 0, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &none, nullptr),
              D3DERR_INVALIDCALL)
        << "shorter than one vertex";
}

TEST(D3d9Draws, ChecksTheirInput) {
    TestDevice t(d3d9::Backend::Recording, 16, 16);
    IDirect3DDevice9* dev = t.device;
    const float tri[3][4] = {};
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, 16), D3DERR_INVALIDCALL) << "no vertex format";
    dev->SetFVF(D3DFVF_XYZRHW);
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0, tri, 16), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "no stream";
    IDirect3DVertexBuffer9* vb = nullptr;
    dev->CreateVertexBuffer(48, 0, D3DFVF_XYZRHW, D3DPOOL_MANAGED, &vb, nullptr);
    dev->SetStreamSource(0, vb, 0, 16);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL) << "past the buffer's end";
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, 16), D3D_OK);
    IDirect3DVertexBuffer9* stream = vb;
    UINT offset, stride;
    dev->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(stream, nullptr) << "a draw from memory unsets stream 0";
    dev->BeginStateBlock();
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, 16), D3DERR_INVALIDCALL);
    IDirect3DStateBlock9* block = nullptr;
    dev->EndStateBlock(&block);
    block->Release();
    vb->Release();
    EXPECT_EQ(dev->SetRenderState(D3DRENDERSTATETYPE(1), 0), D3DERR_INVALIDCALL) << "no such state";
}

TEST(D3d9Unsupported, EachUseIsReportedOnce) {
    TestDevice t(d3d9::Backend::Recording, 16, 16);
    auto count = [](const char* text) {
        std::vector<std::string> uses = d3d9::UnsupportedUses();
        return std::count(uses.begin(), uses.end(), std::string(text));
    };
    // The program's journal takes the layer's warnings from the debugger output.
    std::vector<std::u16string> reports;
    win32::SetDebugOutputHook([&reports](std::u16string_view line) { reports.emplace_back(line); });
    const char* stencil = "stencil test";
    t.device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    EXPECT_EQ(count(stencil), 0) << "the default value is inside the subset";
    t.device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    t.device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    EXPECT_EQ(count(stencil), 1);
    win32::SetDebugOutputHook(nullptr);
    EXPECT_EQ(reports, std::vector<std::u16string>{u"Layer warning: Direct3D layer: not supported: stencil test\n"});
    IDirect3DQuery9* q = nullptr;
    EXPECT_EQ(t.device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &q), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(count("queries other than event queries"), 1);
}

}  // namespace
