#include "gl/gl_draw_profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace d3d9impl {

bool GlDrawProfile::Requested() {
    const char* v = std::getenv("AQUA_GL_PROFILE");
    return v && std::strcmp(v, "1") == 0;
}

void GlDrawProfile::Begin() {
    if (!m_query) glGenQueries(1, &m_query);
    glFinish();
    m_start = std::chrono::steady_clock::now();
    glBeginQuery(GL_SAMPLES_PASSED, m_query);
}

void GlDrawProfile::End(const std::string& what, unsigned primitives) {
    glEndQuery(GL_SAMPLES_PASSED);
    glFinish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    GLuint64 samples = 0;
    glGetQueryObjectui64v(m_query, GL_QUERY_RESULT, &samples);
    Add(what, ms, double(samples), primitives);
}

void GlDrawProfile::Add(const std::string& what, double ms, double samples, unsigned primitives) {
    Totals& t = m_totals[what];
    t.ms += ms;
    t.samples += samples;
    t.draws += 1;
    t.primitives += primitives;
}

void GlDrawProfile::BufferBytes(size_t bytes, bool again) {
    (again ? m_bufferBytesAgain : m_bufferBytes) += double(bytes);
}

void GlDrawProfile::TextureBytes(size_t bytes, unsigned width, unsigned height, size_t levels) {
    m_textureBytes += double(bytes);
    if (width) ++m_textureSizes[std::to_string(width) + "x" + std::to_string(height) + "/" + std::to_string(levels)];
}

void GlDrawProfile::Frame(unsigned width, unsigned height) {
    glFinish();
    if (++m_frames % 300 != 0) return;
    std::vector<std::pair<std::string, Totals>> rows(m_totals.begin(), m_totals.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
    const double n = m_frames, screen = double(width) * height;
    double ms = 0, samples = 0;
    for (const auto& r : rows) {
        ms += r.second.ms;
        samples += r.second.samples;
    }
    std::fprintf(stderr, "GL profile over %u frames at %ux%u: %.2f ms of draws, %.2f screens of samples per frame\n",
                 m_frames, width, height, ms / n, samples / n / screen);
    std::fprintf(stderr, "  vertex buffers: %.1f MB given to the driver, %.2f MB given again per frame\n",
                 m_bufferBytes / 1048576.0, m_bufferBytesAgain / n / 1048576.0);
    std::fprintf(stderr, "  textures: %.1f MB given to the driver;", m_textureBytes / 1048576.0);
    for (const auto& t : m_textureSizes) std::fprintf(stderr, " %u of %s", t.second, t.first.c_str());
    std::fprintf(stderr, "\n");
    for (const auto& r : rows)
        std::fprintf(stderr, "  %7.3f ms %6.3f screens %6.1f draws %8.0f prims  %s\n", r.second.ms / n,
                     r.second.samples / n / screen, r.second.draws / n, r.second.primitives / n, r.first.c_str());
}

}  // namespace d3d9impl
