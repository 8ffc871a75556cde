// tank_frame [program folder] [--frames N] [--png file] [--second-png file] [--draws] [--window [--paced]]
// [--size WxH]: the default
// tank with 50 fish, plants, decorations, equipment and every effect on, drawn headless (EGL) through the tank
// controller at 800 x 600, 1024 x 768 and 1920 x 1080, each size in a process of its own as the program would
// run it. Prints the median milliseconds per frame after a warm-up, the simulation ticks per frame, the CPU
// time per frame of the main thread and of the whole process (all threads, the driver's rasteriser among
// them, over the measured frames) and the peak memory. --png writes the last frame of the first size (800 x 600, or the one --size gives); --second-png a
// frame one second of tank time later, to show that the fish moved. --window presents into a desktop
// window (an X display is needed), with immediate presents unless --paced asks for the default interval,
// which the program uses (presents one refresh period apart). --draws counts the draw calls and primitives of a frame on the
// recording device instead.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/layer.h"
#include "headless_frames.h"
#include "tank/TankController.h"
#include "win32/sdl_window.h"
#include "win32/user.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path root = "build/program";
    int frames = 300;
    std::string png, secondPng;
    bool draws = false;
    bool window = false;         // present into a desktop window (needs an X display) instead of headless
    bool paced = false;          // the program's present interval in that window
    UINT width = 0, height = 0;  // --size: this size only
};

LRESULT BenchWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// A shown desktop window whose client area is width x height.
HWND OpenWindow(UINT width, UINT height) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = BenchWindowProc;
        wc.lpszClassName = u"TankFrame";
        if (!RegisterClassExW(&wc)) return nullptr;
        registered = true;
    }
    RECT r{0, 0, LONG(width), LONG(height)};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowExW(0, u"TankFrame", u"tank_frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
}

void PumpMessages() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// The fixed render states that the program sets after every device reset.
void SetProgramRenderStates(IDirect3DDevice9* d) {
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    for (DWORD s = 0; s < 2; ++s) {
        d->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ALPHAREF, 2);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d->SetRenderState(D3DRS_FOGENABLE, TRUE);
    d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
}

class Bench {
public:
    bool Start(UINT width, UINT height, d3d9::Backend backend = d3d9::Backend::OpenGL, bool window = false,
               bool paced = false) {
        m_Width = width;
        m_Height = height;
        if (window && !(m_hWindow = OpenWindow(width, height))) return false;
        m_pD3D = d3d9::CreateDirect3D(backend);
        if (!m_pD3D) return false;
        if (FAILED(CreateFrameDevice(m_pD3D, width, height, m_hWindow, &m_pDevice, paced))) return false;
        if (!m_Controller.Create() || FAILED(m_Controller.InitDeviceObjects(m_pDevice))) return false;
        SetProgramRenderStates(m_pDevice);
        return SUCCEEDED(m_Controller.RestoreDeviceObjects(int32_t(width), int32_t(height)));
    }
    ~Bench() {
        m_Controller.InvalidateDeviceObjects();
        m_Controller.Destroy();
        if (m_pDevice) m_pDevice->Release();
        if (m_pD3D) m_pD3D->Release();
        if (m_hWindow) DestroyWindow(m_hWindow);
    }

    bool Load(const fs::path& path, int32_t id, int32_t category) {
        FILE* f = fopen(path.c_str(), "rb");
        if (!f) return Fail(path, "cannot open");
        const bool ok = m_Controller.LoadModel(id, f, category);
        fclose(f);
        return ok || Fail(path, "cannot load");
    }
    bool Backdrop(const fs::path& path, int32_t part) {
        FILE* f = fopen(path.c_str(), "rb");
        if (!f) return Fail(path, "cannot open");
        const bool ok = m_Controller.LoadBackdrop(f, part, false);
        fclose(f);
        return ok || Fail(path, "cannot load");
    }
    bool Surface(const fs::path& path) {
        FILE* f = fopen(path.c_str(), "rb");
        if (!f) return Fail(path, "cannot open");
        const bool ok = m_Controller.LoadSurface(f);
        fclose(f);
        return ok || Fail(path, "cannot load");
    }
    bool Object(int32_t id, int32_t category, float x, float y, float z, float scale, int32_t on = 1) {
        ObjectRecord r;
        r.catalogueId = id;
        r.category = category;
        r.x = x;
        r.y = y;
        r.z = z;
        r.scale = scale;
        r.switchedOn = on;
        r.timerMinutes = 3;
        int32_t instance = -1;
        if (m_Controller.AddObject(&r, &instance)) return true;
        fprintf(stderr, "tank_frame: object %d of category %d refused (error %d)\n", id, category,
                m_Controller.m_nLastError);
        return false;
    }

    // The scene the tank-scene bridge would build for a well-stocked tank.
    bool BuildScene(const fs::path& root) {
        bool ok = Load(root / "caustholder.b3dx", 0, MODEL_CAUSTICS_HOLDER) &&
                  Load(root / "bubble.b3dx", 0, MODEL_BUBBLE_SOURCE) && Load(root / "beam.b3dx", 0, MODEL_LIGHT_BEAM) &&
                  Load(root / "food.b3dx", 0, MODEL_FOOD) && Surface(root / "surface.flrx");
        if (!ok) return false;
        m_Controller.ResetScene();
        ok = Load(root / "tanks/tank_120.tnkx", 0, MODEL_TANK) && Backdrop(root / "floors/floor_01.bckx", 0) &&
             Backdrop(root / "backgrounds/background_01.bckx", 1) &&
             Backdrop(root / "backgrounds/background_01_r.bckx", 2);
        if (!ok) return false;
        TankEnvironment env;
        env.envValue1 = 0.8f;
        env.envValue2 = 1.0f;
        env.envValue3 = 1.4f;
        env.waterQualityPercent = 100;
        env.clock = 600;
        env.lightOn = 1;
        env.filterOn = env.timersOn = env.bubblesOn = 1;
        m_Controller.ApplyTankEnvironment(&env);

        ok = Load(root / "basic/castle.b3dx", 101, MODEL_BASIC) && Load(root / "basic/stones.b3dx", 102, MODEL_BASIC) &&
             Load(root / "basic/driftwood.b3dx", 103, MODEL_BASIC) &&
             Load(root / "equipment/airstone.b3dx", 104, MODEL_BASIC) &&
             Load(root / "basic/ribbongrass.plnx", 201, MODEL_PLANT) &&
             Load(root / "basic/broadsword.plnx", 202, MODEL_PLANT) &&
             Load(root / "basic/redfeather.plnx", 203, MODEL_PLANT) &&
             Load(root / "equipment/filter.b3dx", 0, MODEL_FILTER) &&
             Load(root / "equipment/autofeeder.b3dx", 0, MODEL_AUTOFEEDER) &&
             Load(root / "equipment/light_120.b3dx", 0, MODEL_MAIN_LIGHT);
        if (!ok) return false;
        ok = Object(101, MODEL_BASIC, 28, 0, 32, 1) && Object(102, MODEL_BASIC, 88, 0, 14, 1) &&
             Object(103, MODEL_BASIC, 62, 0, 34, 1) && Object(104, MODEL_BASIC, 100, 0, 30, 1) &&
             Object(201, MODEL_PLANT, 10, 0, 38, 1) && Object(201, MODEL_PLANT, 48, 0, 40, 1.2f) &&
             Object(202, MODEL_PLANT, 80, 0, 38, 1) && Object(203, MODEL_PLANT, 106, 0, 20, 1.1f) &&
             Object(201, MODEL_PLANT, 4, 0, 12, 0.8f) && Object(0, MODEL_FILTER, 0, 0, 0, 1) &&
             Object(0, MODEL_AUTOFEEDER, 0, 0, 0, 1) && Object(0, MODEL_MAIN_LIGHT, 60, 0, 25, 1);
        if (!ok) return false;

        const char* species[] = {"streak", "angel", "guppy", "comet"};
        for (int32_t s = 0; s < 4; ++s)
            if (!Load(root / "brine fish" / (std::string(species[s]) + ".fshx"), 301 + s, MODEL_FISH)) return false;
        for (int32_t i = 0; i < 50; ++i) {
            FishRecord fish;
            fish.speciesId = 301 + (i % 4);
            fish.fresh = 1;
            fish.agePercent = 60 + (i * 7) % 40;
            int32_t id = 0;
            if (!m_Controller.AddFish(true, fish.agePercent, 0, &fish, &id)) {
                fprintf(stderr, "tank_frame: fish %d refused (error %d)\n", i, m_Controller.m_nLastError);
                return false;
            }
        }
        return true;
    }

    // One frame as the application runs it: the controller inside the scene, then present.
    void Frame(float seconds) {
        if (m_hWindow) PumpMessages();
        Draw(seconds);
        m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // One frame whose back buffer is saved before it is presented.
    bool Picture(const std::string& path, float seconds) {
        Draw(seconds);
        const bool ok = SaveBackBufferPng(m_pDevice, m_Width, m_Height, path);
        m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
        return ok;
    }

    // Waits until the device has drawn everything sent (a lock of the back buffer reads it back).
    void Finish() {
        IDirect3DSurface9* surface = nullptr;
        if (FAILED(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) return;
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) surface->UnlockRect();
        surface->Release();
    }

    IDirect3DDevice9* Device() const { return m_pDevice; }
    CTankController m_Controller;
    TankFrameInput m_Input;
    TankFrameOptions m_Options;
    CameraRequest m_Camera;

private:
    void Draw(float seconds) {
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        m_pDevice->BeginScene();
        m_Controller.SetCameraRequest(&m_Camera);
        m_Controller.UpdateAndRender(seconds, &m_Input, &m_Options);
        m_pDevice->EndScene();
    }
    bool Fail(const fs::path& path, const char* what) {
        fprintf(stderr, "tank_frame: %s: %s (error %d)\n", path.c_str(), what, m_Controller.m_nLastError);
        return false;
    }
    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    HWND m_hWindow = nullptr;
    UINT m_Width = 0, m_Height = 0;
};

double CpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}
// CPU time of the calling thread, in milliseconds.
double ThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }
// CPU time of the whole process, all its threads, in milliseconds.
double ProcessCpuMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Runs frames with the real frame time (as the program does) and prints the figures.
bool Measure(const Options& o, UINT width, UINT height, bool pictures) {
    Bench bench;
    // The display is opened here, in the measuring process, never before the fork.
    if (o.window && !win32::HasDisplay()) {
        fprintf(stderr, "tank_frame: --window needs an X display (DISPLAY)\n");
        return false;
    }
    if (!bench.Start(width, height, d3d9::Backend::OpenGL, o.window, o.paced)) {
        fprintf(stderr, "tank_frame: no Direct3D device at %ux%u%s\n", width, height, o.window ? " in a window" : "");
        return false;
    }
    if (!bench.BuildScene(o.root)) return false;
    using clock = std::chrono::steady_clock;
    const int warmUp = 30;
    std::vector<double> ms, cpu;
    int64_t ticks = 0;
    float dt = 1.0f / 30.0f;
    double processStart = 0.0, threadStart = 0.0;
    for (int i = 0; i < warmUp + o.frames; ++i) {
        if (i == warmUp) {
            processStart = ProcessCpuMs();
            threadStart = ThreadCpuMs();
        }
        const float before = bench.m_Controller.m_fTickAccumulator;
        const float added = dt <= tankunits::kLongFrameSeconds ? dt : 0.0f;
        const auto start = clock::now();
        const double cpuStart = ThreadCpuMs();
        bench.Frame(dt);
        const double cpuMs = ThreadCpuMs() - cpuStart;
        const double elapsed = std::chrono::duration<double, std::milli>(clock::now() - start).count();
        // Ticks run: what went into the accumulator and did not stay there.
        const float spent = before + added - bench.m_Controller.m_fTickAccumulator;
        dt = float(elapsed / 1000.0);
        if (i >= warmUp) {
            ms.push_back(elapsed);
            cpu.push_back(cpuMs);
            ticks += int64_t(spent / tankunits::kTickSeconds + 0.5f);
        }
    }
    // The rasteriser's threads may still draw the last frames: their CPU time is counted once they are done.
    bench.Finish();
    const double processMs = (ProcessCpuMs() - processStart) / double(o.frames);
    const double threadMs = (ThreadCpuMs() - threadStart) / double(o.frames);
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    const double median = ms[ms.size() / 2];
    printf(
        "tank_frame %4ux%u%s: median %.2f ms per frame (min %.2f, 90th %.2f), %.2f ticks per frame, %d frames, "
        "%d fish; main thread %.2f ms CPU per frame (median)\n"
        "tank_frame %4ux%u%s: CPU per frame %.2f ms for the whole process (all threads), %.2f ms for the main "
        "thread (mean over the measured frames)\n",
        width, height, o.window ? (o.paced ? " in a window, paced" : " in a window") : "", median, ms.front(),
        ms[ms.size() * 9 / 10], double(ticks) / double(ms.size()), int(ms.size()),
        bench.m_Controller.GetInstanceCount(MODEL_FISH), cpu[cpu.size() / 2], width, height,
        o.window ? (o.paced ? " in a window, paced" : " in a window") : "", processMs, threadMs);
    if (pictures && !o.png.empty()) {
        if (!bench.Picture(o.png, 1.0f / 30.0f)) return false;
        printf("tank_frame: wrote %s\n", o.png.c_str());
        if (!o.secondPng.empty()) {
            for (int i = 0; i < 29; ++i) bench.Frame(1.0f / 30.0f);
            if (!bench.Picture(o.secondPng, 1.0f / 30.0f)) return false;
            printf("tank_frame: wrote %s (one second later)\n", o.secondPng.c_str());
        }
    }
    return true;
}

// Draw calls, primitives and vertices of one frame, on the recording device, grouped by the clip planes
// in force (mirror stages) and the vertex shader.
bool CountDraws(const Options& o) {
    Bench bench;
    if (!bench.Start(800, 600, d3d9::Backend::Recording) || !bench.BuildScene(o.root)) return false;
    for (int i = 0; i < 8; ++i) bench.Frame(1.0f / 30.0f);
    d3d9::Recording* rec = d3d9::GetRecording(bench.Device());
    if (!rec) return false;
    rec->Clear();
    bench.Frame(1.0f / 30.0f);
    size_t draws = 0, clipped = 0, primitives = 0, clippedPrimitives = 0, vertices = 0;
    for (const d3d9::RecordedDraw& d : rec->draws) {
        ++draws;
        primitives += d.primitiveCount;
        vertices += d.vertexCount;
        if (d.clipPlaneEnable) {
            ++clipped;
            clippedPrimitives += d.primitiveCount;
        }
    }
    printf(
        "tank_frame: one frame: %zu draws (%zu with clip planes), %zu primitives (%zu clipped), %zu vertices, "
        "%zu state calls\n",
        draws, clipped, primitives, clippedPrimitives, vertices, rec->calls.size());
    return true;
}

}  // namespace

constexpr UINT kSmall[2] = {800, 600}, kLarge[2] = {1024, 768}, kFull[2] = {1920, 1080};

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc)
            o.frames = std::max(1, atoi(argv[++i]));
        else if (a == "--png" && i + 1 < argc)
            o.png = argv[++i];
        else if (a == "--second-png" && i + 1 < argc)
            o.secondPng = argv[++i];
        else if (a == "--draws")
            o.draws = true;
        else if (a == "--window")
            o.window = true;
        else if (a == "--paced")
            o.paced = true;
        else if (a == "--size" && i + 1 < argc && sscanf(argv[i + 1], "%ux%u", &o.width, &o.height) == 2 &&
                 o.width >= 16 && o.height >= 16 && o.width <= 8192 && o.height <= 8192)
            ++i;
        else if (a[0] != '-')
            o.root = a;
        else {
            fprintf(
                stderr,
                "usage: tank_frame [program folder] [--frames N] [--png file] [--second-png file] [--draws] [--window [--paced]] [--size WxH]\n");
            return 2;
        }
    }
    if (o.draws) return CountDraws(o) ? 0 : 1;
    // Each size in a child process, so that neither the peak memory nor the driver's state of one run
    // is carried into the other.
    const UINT chosen[2] = {o.width, o.height};
    std::vector<const UINT*> sizes = {kSmall, kLarge, kFull};
    if (o.width) sizes = {chosen};
    for (const UINT* size : sizes) {
        fflush(stdout);
        const pid_t child = fork();
        if (child < 0) {
            perror("tank_frame: fork");
            return 1;
        }
        if (child == 0) {
            const bool ok = Measure(o, size[0], size[1], size == sizes.front());
            if (ok) printf("tank_frame %4ux%u: peak memory %.1f MB\n", size[0], size[1], PeakMegabytes());
            fflush(stdout);
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    return 0;
}
