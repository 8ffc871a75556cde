// Where the driver's time goes, draw by draw, when the environment variable AQUA_GL_PROFILE is "1": each
// draw is finished on its own (glFinish) and timed, its samples that passed the depth test counted, and
// the totals per program and clip state are written to standard error every 300 frames. It slows
// drawing down a great deal; for measuring only.
#pragma once

#include <chrono>
#include <map>
#include <string>

#include "gl/gl_api.h"

namespace d3d9impl {

class GlDrawProfile {
public:
    static bool Requested();
    // Around one draw; `what` names its program and state.
    void Begin();
    void End(const std::string& what, unsigned primitives);
    void Frame(unsigned width, unsigned height);
    // A texture level first given to the driver (width 0 for levels below the top).
    // A vertex buffer first given to the driver, or given again whole (`again`).
    void BufferBytes(size_t bytes, bool again);
    void TextureBytes(size_t bytes, unsigned width, unsigned height, size_t levels);

private:
    struct Totals {
        double ms = 0;
        double samples = 0;
        double draws = 0;
        double primitives = 0;
    };
    void Add(const std::string& what, double ms, double samples, unsigned primitives);
    GLuint m_query = 0;
    std::chrono::steady_clock::time_point m_start;
    std::map<std::string, Totals> m_totals;
    unsigned m_frames = 0;
    double m_textureBytes = 0, m_bufferBytes = 0, m_bufferBytesAgain = 0;
    std::map<std::string, unsigned> m_textureSizes;
};

}  // namespace d3d9impl
