// OpenGL contexts of devices: SDL2's for a window, EGL without a window (surfaceless where Mesa offers
// it, else a device display, else a 1 x 1 pbuffer). One current context per thread; MakeCurrent is cheap
// when it is current already.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace d3d9impl {

// True when the current context offers the GL extension `name`.
bool CurrentContextHasExtension(const char* name);

class GlContext {
public:
    static std::unique_ptr<GlContext> CreateHeadless(std::string* error);
    static std::unique_ptr<GlContext> CreateForWindow(SDL_Window* window, std::string* error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    void MakeCurrent();
    SDL_Window* Window() const { return m_window; }
    void Swap();
    void SetSwapInterval(int interval);
    // Size of the window's drawable in pixels (0 x 0 without a window).
    void DrawableSize(int& width, int& height) const;

private:
    GlContext() = default;
    void* m_egl = nullptr;         // EGLContext
    void* m_eglSurface = nullptr;  // pbuffer when surfaceless contexts are not offered
    void* m_sdl = nullptr;         // SDL_GLContext
    SDL_Window* m_window = nullptr;
};

}  // namespace d3d9impl
