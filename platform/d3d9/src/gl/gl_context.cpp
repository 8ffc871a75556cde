#include "gl/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <cstring>
#include <mutex>

#include "gl/gl_api.h"
#include "gl/gl_debug.h"

namespace d3d9impl {

namespace {

struct EglDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    bool surfaceless = false;
    EGLConfig pbufferConfig = nullptr;
    std::string error;
};

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

const EglDisplay& Display() {
    static EglDisplay d;
    static std::once_flag once;
    std::call_once(once, [] {
        const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        auto tryDisplay = [](EGLDisplay dpy) {
            EGLint major = 0, minor = 0;
            if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) return false;
            return true;
        };
        if (getPlatformDisplay && HasExtension(client, "EGL_MESA_platform_surfaceless")) {
            EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (tryDisplay(dpy)) d.display = dpy;
        }
        if (d.display == EGL_NO_DISPLAY && getPlatformDisplay && HasExtension(client, "EGL_EXT_platform_device")) {
            auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
            EGLDeviceEXT devices[8];
            EGLint count = 0;
            if (queryDevices && queryDevices(8, devices, &count) && count > 0) {
                EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr);
                if (tryDisplay(dpy)) d.display = dpy;
            }
        }
        if (d.display == EGL_NO_DISPLAY) {
            EGLDisplay dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
            if (tryDisplay(dpy)) d.display = dpy;
        }
        if (d.display == EGL_NO_DISPLAY) {
            d.error = "no EGL display";
            return;
        }
        d.surfaceless = HasExtension(eglQueryString(d.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
        EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint n = 0;
        if (!eglChooseConfig(d.display, attributes, &d.pbufferConfig, 1, &n) || n < 1) d.pbufferConfig = nullptr;
    });
    return d;
}

thread_local GlContext* t_current = nullptr;

}  // namespace

bool CurrentContextHasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* e = glGetStringi(GL_EXTENSIONS, GLuint(i));
        if (e && std::strcmp(reinterpret_cast<const char*>(e), name) == 0) return true;
    }
    return false;
}

std::unique_ptr<GlContext> GlContext::CreateHeadless(std::string* error) {
    const EglDisplay& d = Display();
    if (d.display == EGL_NO_DISPLAY) {
        if (error) *error = d.error;
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        if (error) *error = "EGL has no desktop OpenGL";
        return nullptr;
    }
    EGLConfig config = d.surfaceless ? EGL_NO_CONFIG_KHR : d.pbufferConfig;
    EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                           3,
                           EGL_CONTEXT_MINOR_VERSION,
                           3,
                           EGL_CONTEXT_OPENGL_PROFILE_MASK,
                           EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                           EGL_CONTEXT_OPENGL_DEBUG,
                           GlDebugRequested() ? EGL_TRUE : EGL_FALSE,
                           EGL_NONE};
    EGLContext context = eglCreateContext(d.display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT && d.surfaceless && d.pbufferConfig) {
        config = d.pbufferConfig;
        context = eglCreateContext(d.display, config, EGL_NO_CONTEXT, attributes);
    }
    if (context == EGL_NO_CONTEXT) {
        if (error) *error = "EGL could not create an OpenGL 3.3 core context";
        return nullptr;
    }
    std::unique_ptr<GlContext> c(new GlContext);
    c->m_egl = context;
    if (config != EGL_NO_CONFIG_KHR) {
        EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        c->m_eglSurface = eglCreatePbufferSurface(d.display, config, pbuffer);
    }
    return c;
}

std::unique_ptr<GlContext> GlContext::CreateForWindow(SDL_Window* window, std::string* error) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, GlDebugRequested() ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    if (t_current) {
        // SDL makes its context current; leave ours first.
        if (t_current->m_egl) eglMakeCurrent(Display().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        t_current = nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        if (error) *error = std::string("SDL could not create an OpenGL context: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GlContext> c(new GlContext);
    c->m_sdl = context;
    c->m_window = window;
    t_current = c.get();
    return c;
}

GlContext::~GlContext() {
    if (t_current == this) t_current = nullptr;
    if (m_egl) {
        EGLDisplay dpy = Display().display;
        if (eglGetCurrentContext() == m_egl) eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_eglSurface) eglDestroySurface(dpy, m_eglSurface);
        eglDestroyContext(dpy, m_egl);
    }
    if (m_sdl) {
        if (SDL_GL_GetCurrentContext() == m_sdl) SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_sdl);
    }
}

void GlContext::MakeCurrent() {
    if (t_current == this) return;
    if (t_current && t_current->m_sdl && m_egl) SDL_GL_MakeCurrent(t_current->m_window, nullptr);
    if (t_current && t_current->m_egl && m_sdl)
        eglMakeCurrent(Display().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_egl) {
        EGLSurface s = m_eglSurface ? m_eglSurface : EGL_NO_SURFACE;
        eglMakeCurrent(Display().display, s, s, m_egl);
    } else {
        SDL_GL_MakeCurrent(m_window, m_sdl);
    }
    t_current = this;
}

void GlContext::Swap() {
    if (m_window) SDL_GL_SwapWindow(m_window);
}

void GlContext::SetSwapInterval(int interval) {
    if (m_window) {
        MakeCurrent();
        SDL_GL_SetSwapInterval(interval);
    }
}

void GlContext::DrawableSize(int& width, int& height) const {
    width = height = 0;
    if (m_window) SDL_GL_GetDrawableSize(m_window, &width, &height);
}

}  // namespace d3d9impl
