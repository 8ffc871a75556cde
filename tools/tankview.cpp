// tankview <program folder> <output folder>: loads the default tank content from the program folder on
// the OpenGL device (headless), and writes "tank.png" (the large tank furnished with fish, plants and
// decorations) and one picture of every model file, each framed by its bounding box.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/layer.h"
#include "d3dx9/math_functions.h"
#include "headless_frames.h"
#include "tank/ModelReader.h"

namespace fs = std::filesystem;

namespace {

// Renders tank content on a headless Direct3D 9 device and saves each back buffer as a PNG. Viewer
// owns the device, the one shared CModelReader and the objects it loads, while the drawing
// functions work with plain pointers to them. A picture is made by loading, building buffers and
// posing in Animate, then Begin, the opaque pass, the translucent pass and End. main makes the
// furnished tank first and then one picture per model file with the same Viewer, so loaded models
// stay in memory until the end of the run.
constexpr UINT kWidth = 640, kHeight = 480;

class Viewer {
public:
    // Has to succeed before any load, because the reader needs the device. After a failure the
    // destructor can still run, as it tests both pointers.
    bool Start() {
        d3d = d3d9::CreateDirect3D(d3d9::Backend::OpenGL);
        if (!d3d) return false;
        if (FAILED(CreateHeadlessDevice(d3d, kWidth, kHeight, &device))) return false;
        reader.m_pDevice = device;
        return true;
    }
    // Members are otherwise destroyed after this body, when the device would already be released.
    // The loaded objects are therefore dropped by hand first, models before the sets and the
    // surface that a tank may point to.
    ~Viewer() {
        models.clear();
        sets.clear();
        surface.reset();
        if (device) device->Release();
        if (d3d) d3d->Release();
    }

    // Returns a pointer that stays owned by models and is valid as long as the Viewer, or null if
    // the file cannot be opened or read. There is no cache: loading the same path twice gives two
    // objects.
    template <class T>
    T* Load(const fs::path& path) {
        FILE* f = fopen(path.c_str(), "rb");
        if (!f) return nullptr;
        auto object = std::make_unique<T>();
        reader.m_pFile = f;
        bool ok;
        // The reader method is chosen at compile time from T; a type other than fish, plant or
        // tank is read as a basic model.
        if constexpr (std::is_same_v<T, CFishObject_DX>)
            ok = reader.ReadFishModel(object.get(), false);
        else if constexpr (std::is_same_v<T, CPlantObject_DX>)
            ok = reader.ReadPlantModel(object.get(), false);
        else if constexpr (std::is_same_v<T, CTankObject_DX>)
            ok = reader.ReadTankModel(object.get());
        else
            ok = reader.ReadBasicModel(object.get(), false);
        // Closed before the result is tested, so both outcomes release the file. The reader keeps
        // the old handle, so m_pFile must be set anew before each read.
        fclose(f);
        if (!ok) {
            fprintf(stderr, "tankview: cannot read %s (error %d)\n", path.c_str(), reader.m_nLastError);
            return nullptr;
        }
        if constexpr (std::is_same_v<T, CTankObject_DX>) object->SetSurfaceNormalsUp();
        T* raw = object.get();
        models.push_back(std::move(object));
        return raw;
    }
    // Works like Load but reports nothing on failure; the callers store the null in the tank model
    // and go on.
    CBackdropSet* LoadSet(const fs::path& path) {
        FILE* f = fopen(path.c_str(), "rb");
        if (!f) return nullptr;
        auto set = std::make_unique<CBackdropSet>();
        reader.m_pFile = f;
        const bool ok = reader.ReadBackdropSet(set.get());
        fclose(f);
        if (!ok) return nullptr;
        sets.push_back(std::move(set));
        return sets.back().get();
    }
    // Only one surface is kept. Once the file opens, the next call destroys the previous surface,
    // so pointers from earlier calls must be out of use by then. A failed read leaves none.
    CSurfaceTexture* LoadSurface(const fs::path& path) {
        FILE* f = fopen(path.c_str(), "rb");
        if (!f) return nullptr;
        surface = std::make_unique<CSurfaceTexture>();
        reader.m_pFile = f;
        const bool ok = reader.ReadSurfaceTexture(surface.get());
        fclose(f);
        if (!ok) surface.reset();
        return surface.get();
    }

    // Starts a picture and sets up camera, light and fixed render states. Blending is not set
    // here, so Translucent has to be called before the first draw. End must close the scene.
    void Begin(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, D3DCOLOR clear) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
        device->BeginScene();
        const D3DXVECTOR3 up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, float(kWidth) / kHeight, 1.0f, 2000.0f);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {0.85f, 0.85f, 0.8f, 1};
        light.Direction = {0.3f, -1.0f, 0.45f};
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, 0xFF4A5560);
        // Scaled models, such as the plant placed at 1.1, would otherwise be lit with normals of
        // the wrong length.
        device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
        // With this reference, pixels pass only with an alpha above 48. The test takes effect only
        // while Translucent(true) has switched it on.
        device->SetRenderState(D3DRS_ALPHAREF, 0x30);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        for (D3DSAMPLERSTATETYPE s : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER})
            device->SetSamplerState(0, s, D3DTEXF_LINEAR);
        // Starting from a fresh context drops what the previous picture left in it. The two
        // pointers refer to members of this Viewer, so they stay good through the draws.
        ctx = ModelDrawContext();
        ctx.pView = &view;
        ctx.pProjection = &projection;
    }
    // Translucent surfaces are still tested against the depth buffer but do not write to it, so
    // they cannot hide one another. That only works if the opaque pass has been drawn before. The
    // context is told the same state as the device.
    void Translucent(bool on) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, on);
        device->SetRenderState(D3DRS_ZWRITEENABLE, !on);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, on);
        ctx.bBlendingOn = on;
    }
    bool End(const std::string& path) {
        device->EndScene();
        // Read before Present, after which the contents of the back buffer may no longer be
        // defined.
        const bool ok = SaveBackBufferPng(device, kWidth, kHeight, path);
        device->Present(nullptr, nullptr, nullptr, nullptr);
        return ok;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    CModelReader reader;
    ModelDrawContext ctx;
    D3DXMATRIX view, projection;
    std::vector<std::unique_ptr<CBaseTankObject_DX>> models;
    std::vector<std::unique_ptr<CBackdropSet>> sets;
    std::unique_ptr<CSurfaceTexture> surface;
};

// The model is borrowed from the Viewer and may be shared by several entries, while the buffers
// with the pose belong to this entry alone. They stay null for models that Animate does not pose.
struct Posed {
    CBaseTankObject_DX* model;
    D3DXVECTOR3 position, rotation;
    float scale;
    std::unique_ptr<InstanceBuffers> buffers;
};

// Pass 0 is the opaque one and pass 1 the translucent one; the caller sets the matching state
// through Translucent. A tank model matches none of the casts and is not drawn here.
void DrawPosed(Viewer& v, std::vector<Posed>& items, int pass) {
    for (Posed& p : items) {
        // Placement is stored in the model, so it has to be set again before each draw: two
        // entries may share one model, as the two grass plants do.
        p.model->SetPlacement(p.position, p.rotation, p.scale, nullptr, nullptr);
        if (auto* fish = dynamic_cast<CFishObject_DX*>(p.model))
            fish->Draw(v.device, p.buffers.get(), v.ctx, 1.0f, pass);
        else if (auto* plant = dynamic_cast<CPlantObject_DX*>(p.model))
            plant->Draw(v.device, p.buffers.get(), v.ctx, 1.0f, pass);
        else if (auto* basic = dynamic_cast<CBasic3DObject_DX*>(p.model))
            basic->Draw(v.device, v.ctx, 1.0f, true, pass);
    }
}

// Poses skinned models: fish a third into the swim cycle, plants with a gentle sway.
void Animate(Viewer& v, Posed& p, int phase) {
    if (auto* fish = dynamic_cast<CFishObject_DX*>(p.model)) {
        p.buffers = std::make_unique<InstanceBuffers>();
        fish->BuildVertexBuffers(v.device, p.buffers.get());
        std::vector<int32_t> drives(37, -1);
        // Multiplication and remainder go from left to right, so this is 300 + ((phase * 97) %
        // 700). Phase 9 gives 873 % 700 = 173, hence 473, and the second call is 40 later.
        // Different phases keep the fish from all showing the same pose.
        fish->UpdateAnimation(-1, p.buffers.get(), 0, 300 + phase * 97 % 700, drives.data());
        fish->UpdateAnimation(-1, p.buffers.get(), 0, 340 + phase * 97 % 700, drives.data());
    } else if (auto* plant = dynamic_cast<CPlantObject_DX*>(p.model)) {
        p.buffers = std::make_unique<InstanceBuffers>();
        plant->BuildVertexBuffers(v.device, p.buffers.get());
        std::vector<int32_t> drives(30);
        // Keeps the drives within 0 to 1023 and staggers them by 60. Phase 6 starts at 1200 % 1024
        // = 176.
        for (int i = 0; i < 30; ++i) drives[i] = (phase * 200 + i * 60) % 1024;
        plant->UpdateAnimation(-1, p.buffers.get(), drives.data());
        plant->UpdateAnimation(-1, p.buffers.get(), drives.data());
    }
}

// Only a missing tank model or a failed save makes this return false; other content that does not
// load is left out of the picture.
bool RenderTank(Viewer& v, const fs::path& root, const fs::path& out) {
    CTankObject_DX* tankModel = v.Load<CTankObject_DX>(root / "tanks/tank_120.tnkx");
    if (!tankModel) return false;
    tankModel->m_pFloor = v.LoadSet(root / "floors/floor_01.bckx");
    tankModel->m_pBackground = v.LoadSet(root / "backgrounds/background_01.bckx");
    tankModel->m_pBackgroundReflection = v.LoadSet(root / "backgrounds/background_01_r.bckx");
    tankModel->m_pSurface = v.LoadSurface(root / "surface.flrx");
    std::vector<Posed> items;
    auto add = [&](CBaseTankObject_DX* m, D3DXVECTOR3 p, float yaw, float scale = 1.0f) {
        if (m) items.push_back({m, p, D3DXVECTOR3(0, yaw, 0), scale, nullptr});
    };
    add(v.Load<CBasic3DObject_DX>(root / "basic/castle.b3dx"), {28, 1.5f, 32}, 15);
    add(v.Load<CBasic3DObject_DX>(root / "basic/stones.b3dx"), {88, 1.0f, 14}, -20);
    add(v.Load<CBasic3DObject_DX>(root / "basic/driftwood.b3dx"), {62, 1.5f, 34}, 10);
    add(v.Load<CBasic3DObject_DX>(root / "equipment/filter.b3dx"), {112, 3.0f, 40}, 0);
    add(v.Load<CBasic3DObject_DX>(root / "equipment/airstone.b3dx"), {100, 2.5f, 30}, 0);
    // Loaded once and placed twice; each placement gets its own buffers and phase.
    CPlantObject_DX* grass = v.Load<CPlantObject_DX>(root / "basic/ribbongrass.plnx");
    add(grass, {10, 2.5f, 38}, 0);
    add(grass, {48, 2.5f, 40}, 40);
    add(v.Load<CPlantObject_DX>(root / "basic/broadsword.plnx"), {80, 2.5f, 38}, 0);
    add(v.Load<CPlantObject_DX>(root / "basic/redfeather.plnx"), {104, 2.5f, 22}, 0, 1.1f);
    add(v.Load<CFishObject_DX>(root / "brine fish/streak.fshx"), {40, 26, 18}, 95);
    add(v.Load<CFishObject_DX>(root / "brine fish/angel.fshx"), {72, 22, 24}, 260);
    add(v.Load<CFishObject_DX>(root / "brine fish/guppy.fshx"), {56, 33, 12}, 80);
    add(v.Load<CFishObject_DX>(root / "brine fish/comet.fshx"), {92, 14, 16}, 290);
    add(v.Load<CFishObject_DX>(root / "brine fish/streak.fshx"), {46, 29, 22}, 100);
    for (size_t i = 0; i < items.size(); ++i) Animate(v, items[i], int(i));

    v.Begin({60, 30, -88}, {60, 21, 22}, 0xFF203040);
    tankModel->SetPlacement({0, 0, 0}, {0, 0, 0}, 1.0f, nullptr, nullptr);
    // The order is the tank's part 0 and the opaque passes, then the translucent passes, and the
    // tank's parts 1 to 3 last, so that they blend over what stands in the tank.
    v.Translucent(false);
    tankModel->DrawPart(v.device, v.ctx, 0);
    DrawPosed(v, items, 0);
    v.Translucent(true);
    DrawPosed(v, items, 1);
    for (int part = 1; part <= 3; ++part) tankModel->DrawPart(v.device, v.ctx, part);
    v.Translucent(false);
    const bool ok = v.End((out / "tank.png").string());
    // The tank model lives on in the Viewer, but the next LoadSurface destroys this surface.
    // Clearing the pointers keeps the model from holding dead ones.
    tankModel->m_pFloor = tankModel->m_pBackground = tankModel->m_pBackgroundReflection = nullptr;
    tankModel->m_pSurface = nullptr;
    return ok;
}

// The extension selects the model class; an unknown one leaves m null and counts as a failure.
bool RenderModel(Viewer& v, const fs::path& root, const fs::path& file, const fs::path& out) {
    const std::string ext = file.extension().string();
    CBaseTankObject_DX* m = nullptr;
    if (ext == ".fshx")
        m = v.Load<CFishObject_DX>(file);
    else if (ext == ".plnx")
        m = v.Load<CPlantObject_DX>(file);
    else if (ext == ".b3dx")
        m = v.Load<CBasic3DObject_DX>(file);
    else if (ext == ".tnkx")
        m = v.Load<CTankObject_DX>(file);
    if (!m) return false;
    std::vector<Posed> items;
    const bool fish = ext == ".fshx";
    items.push_back({m, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, fish ? 90.0f : 0.0f, 0), 1.0f, nullptr});
    Animate(v, items[0], 1);
    D3DXVECTOR3 c = m->m_vSphereCentre;
    // The sphere's centre is given in model space, so it has to turn with the fish or the camera
    // would aim beside it. A centre of (2, 1, 0) becomes (0, 1, -2).
    if (fish) c = D3DXVECTOR3(c.z, c.y, -c.x);  // turned 90 degrees about y
    // A radius of almost zero would put the eye on the target and leave the view matrix without a
    // direction.
    const float r = m->m_fSphereRadius > 0.1f ? m->m_fSphereRadius : 1.0f;
    // The distance grows with the radius, about 2.5 times r, so small and large models take up a
    // similar share of the picture.
    v.Begin(c + D3DXVECTOR3(0.35f * r, 0.45f * r, -2.4f * r), c, 0xFF2A4A66);
    v.Translucent(false);
    if (auto* t = dynamic_cast<CTankObject_DX*>(m)) {
        // A tank alone shows the second floor and background.
        t->m_pFloor = v.LoadSet(root / "floors/floor_02.bckx");
        t->m_pBackground = v.LoadSet(root / "backgrounds/background_02.bckx");
        t->m_pSurface = v.LoadSurface(root / "surface.flrx");
        t->SetPlacement({0, 0, 0}, {0, 0, 0}, 1.0f, nullptr, nullptr);
        t->DrawPart(v.device, v.ctx, 0);
        v.Translucent(true);
        for (int part = 1; part <= 3; ++part) t->DrawPart(v.device, v.ctx, part);
        t->m_pFloor = t->m_pBackground = nullptr;
        t->m_pSurface = nullptr;
    } else {
        DrawPosed(v, items, 0);
        v.Translucent(true);
        DrawPosed(v, items, 1);
    }
    v.Translucent(false);
    std::string name = file.filename().string();
    // The extension stays part of the name, so a plant and a fish with the same stem get different
    // pictures: "tank_120.tnkx" becomes "tank_120_tnkx.png".
    for (char& ch : name)
        if (ch == ' ' || ch == '.') ch = '_';
    return v.End((out / (name + ".png")).string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: tankview <program folder> <output folder>\n");
        return 2;
    }
    const fs::path root = argv[1], out = argv[2];
    std::error_code ec;
    // With the error code, a folder that cannot be created does not throw here.
    fs::create_directories(out, ec);
    Viewer v;
    if (!v.Start()) {
        fprintf(stderr, "tankview: no Direct3D device\n");
        return 1;
    }
    int failures = RenderTank(v, root, out) ? 0 : 1;
    int pictures = 1 - failures;
    // The entry "." is the program folder itself. The iteration does not descend into subfolders,
    // so the files of the folders named before it are not drawn again.
    for (const char* folder : {"tanks", "brine fish", "basic", "equipment", "."}) {
        // An absent folder is passed over and is not counted as a failure.
        if (!fs::is_directory(root / folder)) continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(root / folder))
            if (e.is_regular_file()) {
                const std::string ext = e.path().extension().string();
                if (ext == ".fshx" || ext == ".plnx" || ext == ".b3dx" || ext == ".tnkx") files.push_back(e.path());
            }
        // Directory order is unspecified; sorting makes the order of the run repeatable.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            if (RenderModel(v, root, f, out))
                ++pictures;
            else
                ++failures;
        }
    }
    printf("tankview: %d pictures, %d failures\n", pictures, failures);
    return failures ? 1 : 0;
}
