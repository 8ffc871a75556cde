#include "gl/gl_debug.h"

#include <cstdlib>
#include <cstring>

#include "gl/gl_api.h"
#include "gl/gl_context.h"
#include "win32/debug.h"

namespace d3d9impl {

namespace {

const char* TypeName(GLenum type) {
    switch (type) {
        case GL_DEBUG_TYPE_ERROR: return "error";
        case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR: return "deprecated behaviour";
        case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR: return "undefined behaviour";
        case GL_DEBUG_TYPE_PORTABILITY: return "portability";
        case GL_DEBUG_TYPE_PERFORMANCE: return "performance";
        default: return "message";
    }
}

void GLAPIENTRY OnDriverReport(GLenum, GLenum type, GLuint id, GLenum severity, GLsizei length, const GLchar* message,
                               const void*) {
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION) return;
    OutputDebugStringA(GlDebugLine(type, severity, id, message, length).c_str());
}

}  // namespace

bool GlDebugRequested() {
    const char* v = std::getenv("AQUA_GL_DEBUG");
    return v && std::strcmp(v, "1") == 0;
}

std::string GlDebugLine(unsigned type, unsigned severity, unsigned id, const char* message, int length) {
    std::string text = message ? (length >= 0 ? std::string(message, size_t(length)) : std::string(message))
                               : std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
    std::string line = std::string("Direct3D layer: GL ") + TypeName(type) + ": " + text;
    if (severity == GL_DEBUG_SEVERITY_HIGH) line += " (high)";
    line += " [" + std::to_string(id) + "]\n";
    return line;
}

bool EnableGlDebugOutput() {
    if (!GlDebugRequested() || !CurrentContextHasExtension("GL_KHR_debug")) return false;
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(OnDriverReport, nullptr);
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    return true;
}

}  // namespace d3d9impl
