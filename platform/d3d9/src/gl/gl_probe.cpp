#include <mutex>

#include "direct3d.h"
#include "gl/gl_api.h"
#include "gl/gl_context.h"

namespace d3d9impl {

const GlDriverInfo& ProbeGlDriver() {
    static GlDriverInfo info;
    static std::once_flag once;
    std::call_once(once, [] {
        std::unique_ptr<GlContext> context = GlContext::CreateHeadless(nullptr);
        if (!context) return;
        context->MakeCurrent();
        auto text = [](GLenum name) {
            const GLubyte* s = glGetString(name);
            return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
        };
        info.available = true;
        info.vendor = text(GL_VENDOR);
        info.renderer = text(GL_RENDERER);
        info.version = text(GL_VERSION);
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        if (size > 0) info.maxTextureSize = DWORD(size > 8192 ? 8192 : size);
        GLint extensions = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
        for (GLint i = 0; i < extensions; ++i) {
            const GLubyte* e = glGetStringi(GL_EXTENSIONS, GLuint(i));
            if (e && std::string(reinterpret_cast<const char*>(e)) == "GL_EXT_texture_filter_anisotropic") {
                GLfloat a = 1;
                glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &a);
                info.maxAnisotropy = a >= 16 ? 16 : (a < 1 ? 1 : DWORD(a));
            }
        }
    });
    return info;
}

}  // namespace d3d9impl
