// The OpenGL back end: the back buffer is a framebuffer object whose rows are stored top row first;
// presentation makes it the front buffer (kept for front-buffer capture; copied when the swap effect
// keeps the back buffer) and, with a window, copies it onto the window's framebuffer (flipped there)
// before the swap.
#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "win32/debug.h"
#include "backend.h"
#include "d3d9/d3d9.h"
#include "formats.h"
#include "gl/gl_api.h"
#include "gl/gl_context.h"
#include "gl/gl_debug.h"
#include "gl/gl_draw_profile.h"
#include "gl/gl_programs.h"
#include "gl/gl_translate.h"
#include "win32/window.h"
#include "present_pacer.h"
#include "resources.h"
#include "unsupported.h"
#include "win32/sdl_window.h"
#include "win32/utf.h"

namespace d3d9impl {

namespace {

enum Uniform {
    U_WORLD,
    U_VIEW,
    U_PROJ,
    U_NORMAL_MATRIX,
    U_MAT_DIFFUSE,
    U_MAT_AMBIENT,
    U_MAT_SPECULAR,
    U_MAT_EMISSIVE,
    U_GLOBAL_AMBIENT,
    U_LIGHT_DIFFUSE,
    U_LIGHT_AMBIENT,
    U_LIGHT_DIR,
    U_FOG_PARAMS,
    U_VIEWPORT,
    U_DEPTH_RANGE,
    U_CLIP_PLANE,
    U_HALF_PIXEL,
    U_CONSTANTS,
    U_TFACTOR,
    U_ALPHA_REF,
    U_FOG_COLOR,
    U_STAGE_CONSTANT,
    U_SAMPLER0,
    U_COUNT = U_SAMPLER0 + 8,
};

const char* const kUniformNames[U_SAMPLER0] = {
    "aq_world",       "aq_view",        "aq_proj",          "aq_normalMatrix", "aq_matDiffuse",   "aq_matAmbient",
    "aq_matSpecular", "aq_matEmissive", "aq_globalAmbient", "aq_lightDiffuse", "aq_lightAmbient", "aq_lightDir",
    "aq_fogParams",   "aq_viewport",    "aq_depthRange",    "aq_clipPlane",    "aq_halfPixel",    "aq_c",
    "aq_tfactor",     "aq_alphaRef",    "aq_fogColor",      "aq_stageConstant"};

// The render states SetPipelineState reads.
constexpr D3DRENDERSTATETYPE kPipelineStates[] = {
    D3DRS_ZENABLE,       D3DRS_ZFUNC,          D3DRS_ZWRITEENABLE,
    D3DRS_CULLMODE,      D3DRS_FILLMODE,       D3DRS_ALPHABLENDENABLE,
    D3DRS_SRCBLEND,      D3DRS_DESTBLEND,      D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_BLENDOP,
    D3DRS_BLENDOPALPHA,  D3DRS_BLENDFACTOR,    D3DRS_COLORWRITEENABLE,
    D3DRS_DITHERENABLE,  D3DRS_CLIPPLANEENABLE};

struct Program {
    GLuint id = 0;
    GLint uniforms[U_COUNT];
    unsigned shaderSerial = 0;  // 0 for fixed-function programs
    // The values last uploaded to each uniform: an unchanged value is not uploaded again.
    std::vector<float> uploaded[U_SAMPLER0];
};

// What selects a program: the vertex shader (or the fixed-function vertex key) and the fragment key.
struct ProgramKey {
    unsigned shaderSerial = 0;  // 0: the fixed-function vertex stage described by `fixed`
    FixedVertexKey fixed;
    FragmentKey fragment;
    bool operator==(const ProgramKey&) const = default;
};

struct ProgramKeyHash {
    size_t operator()(const ProgramKey& k) const {
        return (k.fixed.Hash() * 31 + k.fragment.Hash()) ^ (size_t(k.shaderSerial) * 0x9E3779B97F4A7C15ull);
    }
};

// True (and remembered) when the count values differ from those last uploaded to uniform u.
bool Changed(Program& p, int u, const float* values, size_t count) {
    std::vector<float>& last = p.uploaded[u];
    if (last.size() == count && std::memcmp(last.data(), values, count * sizeof(float)) == 0) return false;
    last.assign(values, values + count);
    return true;
}

void ReportError(const std::string& text) {
    win32::ReportFromLayer(win32::LayerReportLevel::Error, win32::Utf8ToUtf16("Direct3D layer: " + text));
}

GLuint Compile(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        ReportError(std::string("GLSL compile failed: ") + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

void Color(D3DCOLOR c, float out[4]) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX& r) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
}

// Inverse transpose of the upper 3 x 3 of m, row-major.
void NormalMatrix(const D3DMATRIX& m, float out[9]) {
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2], d = m.m[1][0], e = m.m[1][1], f = m.m[1][2], g = m.m[2][0],
                h = m.m[2][1], i = m.m[2][2];
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (std::fabs(det) < 1e-20f) det = 1e-20f;
    float inv[9] = {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
                    (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
                    (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) out[r * 3 + col] = inv[col * 3 + r];
}

constexpr unsigned kAttributeCount = 16;

// The longest an unsignalled fence is waited for before it is reported as not signalled yet.
constexpr GLuint64 kFencePollWaitNs = 1000000;

// The source of one vertex attribute as sent with glVertexAttribPointer.
struct AttributeBinding {
    GLuint buffer = 0;
    GLint size = 0;
    GLenum type = 0;
    GLboolean normalized = GL_FALSE;
    GLsizei stride = 0;
    uintptr_t offset = 0;
    bool operator==(const AttributeBinding&) const = default;
};

class GlBackend final : public Backend {
public:
    ~GlBackend() override {
        if (!m_context) return;
        m_context->MakeCurrent();
        for (auto& p : m_programs) glDeleteProgram(p.second.id);
        for (auto& s : m_vertexShaders) glDeleteShader(s.second);
        for (auto& s : m_fragmentShaders) glDeleteShader(s.second);
        DeleteTargets();
        glDeleteSamplers(kSamplerCount, m_samplers);
        glDeleteBuffers(1, &m_upBuffer);
        glDeleteVertexArrays(1, &m_vao);
    }

    HRESULT CreateSwapChain(const SwapChainDesc& desc) override {
        SDL_Window* window = desc.window ? win32::GetSdlWindow(desc.window) : nullptr;
        if (!m_context) {
            std::string error;
            if (window) m_context = GlContext::CreateForWindow(window, &error);
            if (!m_context) m_context = GlContext::CreateHeadless(&error);
            if (!m_context) {
                ReportError("no OpenGL context: " + error);
                return D3DERR_NOTAVAILABLE;
            }
            m_context->MakeCurrent();
            EnableGlDebugOutput();
            if (CurrentContextHasExtension("GL_EXT_texture_filter_anisotropic")) {
                GLfloat most = 1.0f;
                glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
                m_maxAnisotropy = most >= 16.0f ? 16 : most < 1.0f ? 1 : DWORD(most);
            }
            if (GlDrawProfile::Requested()) m_profile = std::make_unique<GlDrawProfile>();
            glGenVertexArrays(1, &m_vao);
            glGenBuffers(1, &m_upBuffer);
            glGenSamplers(kSamplerCount, m_samplers);
        } else if (window && window != m_context->Window()) {
            ReportUnsupported("moving a device to another window (the first one keeps the frames)");
        }
        m_context->MakeCurrent();
        if (SDL_Window* own = m_context->Window()) {
            Uint32 flags = SDL_GetWindowFlags(own);
            // On a screen split into several monitors SDL's full screen would cover them all: the window
            // keeps the monitor's place the application gave it.
            const bool splitScreen = GetSystemMetrics(SM_CMONITORS) > SDL_GetNumVideoDisplays();
            if (!desc.windowed && splitScreen) {
                if (flags & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(own, 0);
            } else if (!desc.windowed) {
                SDL_DisplayMode mode{};
                mode.w = int(desc.width);
                mode.h = int(desc.height);
                mode.refresh_rate = int(desc.refreshRate);
                SDL_SetWindowDisplayMode(own, &mode);
                if (!(flags & SDL_WINDOW_FULLSCREEN) && SDL_SetWindowFullscreen(own, SDL_WINDOW_FULLSCREEN) != 0) {
                    ReportUnsupported("display mode changes here (full screen on the desktop's mode)");
                    SDL_SetWindowFullscreen(own, SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
            } else if (flags & SDL_WINDOW_FULLSCREEN) {
                SDL_SetWindowFullscreen(own, 0);
            }
            m_context->SetSwapInterval(desc.presentInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
            // Presents are also paced by the clock: not every driver waits for the display.
            int hertz = desc.windowed ? 0 : int(desc.refreshRate);
            SDL_DisplayMode current{};
            const int display = SDL_GetWindowDisplayIndex(own);
            if (hertz <= 0 && display >= 0 && SDL_GetCurrentDisplayMode(display, &current) == 0)
                hertz = current.refresh_rate;
            m_pacer.SetRefreshRate(hertz);
        }
        m_paced = m_context->Window() && desc.presentInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
        m_desc = desc;
        DeleteTargets();
        TexelFormat tf{};
        GLenum colorFormat = TexelFormatOf(desc.format, tf) ? tf.internal : GL_RGBA8;
        m_opaqueTarget = DisplayFamily(desc.format) == desc.format;  // X formats keep no alpha
        glGenFramebuffers(1, &m_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glGenRenderbuffers(1, &m_color);
        glBindRenderbuffer(GL_RENDERBUFFER, m_color);
        glRenderbufferStorage(GL_RENDERBUFFER, colorFormat, GLsizei(desc.width), GLsizei(desc.height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
        if (desc.depthBuffer) {
            GLenum depthFormat = desc.depthFormat == D3DFMT_D16     ? GL_DEPTH_COMPONENT16
                                 : desc.depthFormat == D3DFMT_D24S8 ? GL_DEPTH24_STENCIL8
                                                                    : GL_DEPTH_COMPONENT24;
            glGenRenderbuffers(1, &m_depth);
            glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
            glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, GLsizei(desc.width), GLsizei(desc.height));
            glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                      depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                         : GL_DEPTH_ATTACHMENT,
                                      GL_RENDERBUFFER, m_depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            ReportError("the back buffer could not be made");
            return D3DERR_OUTOFVIDEOMEMORY;
        }
        glGenFramebuffers(1, &m_frontFbo);
        glGenRenderbuffers(1, &m_front);
        glBindFramebuffer(GL_FRAMEBUFFER, m_frontFbo);
        glBindRenderbuffer(GL_RENDERBUFFER, m_front);
        // The same format as the back buffer: the two change places at each present.
        glRenderbufferStorage(GL_RENDERBUFFER, colorFormat, GLsizei(desc.width), GLsizei(desc.height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_front);
        m_hasFront = false;
        m_pipelineValid = false;
        for (GLuint fbo : {m_fbo, m_frontFbo}) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            glClearColor(0, 0, 0, 1);
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | (fbo == m_fbo && m_depth ? GL_DEPTH_BUFFER_BIT : 0));
        }
        return D3D_OK;
    }

    void Clear(const DeviceState& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
               float z) override {
        m_context->MakeCurrent();
        m_pipelineValid = false;
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        GLbitfield bits = 0;
        if (flags & D3DCLEAR_TARGET) {
            float c[4];
            Color(color, c);
            glClearColor(c[0], c[1], c[2], c[3]);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if ((flags & D3DCLEAR_ZBUFFER) && m_depth) {
            glClearDepth(z);
            glDepthMask(GL_TRUE);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        if (!bits) return;
        if (m_profile) m_profile->Begin();
        const D3DVIEWPORT9& vp = state.viewport;
        glEnable(GL_SCISSOR_TEST);
        if (count == 0) {
            glScissor(GLint(vp.X), GLint(vp.Y), GLsizei(vp.Width), GLsizei(vp.Height));
            glClear(bits);
        }
        for (DWORD i = 0; i < count; ++i) {
            LONG x1 = std::max<LONG>(rects[i].x1, LONG(vp.X)), y1 = std::max<LONG>(rects[i].y1, LONG(vp.Y));
            LONG x2 = std::min<LONG>(rects[i].x2, LONG(vp.X + vp.Width)),
                 y2 = std::min<LONG>(rects[i].y2, LONG(vp.Y + vp.Height));
            if (x1 >= x2 || y1 >= y2) continue;
            glScissor(x1, y1, x2 - x1, y2 - y1);
            glClear(bits);
        }
        glDisable(GL_SCISSOR_TEST);
        if (m_profile) m_profile->End("clear " + std::to_string(flags) + " rects " + std::to_string(count), 0);
    }

    void Draw(const DeviceState& state, const DrawRequest& draw) override {
        m_context->MakeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glBindVertexArray(m_vao);
        const VertexLayout& layout = *draw.layout;
        // A declaration with transformed positions bypasses vertex processing, even with a shader set.
        VertexShader* shader = layout.pretransformed ? nullptr : state.vertexShader;

        // Lights: the enabled directional lights, in index order.
        const D3DLIGHT9* lights[kMaxActiveLights];
        unsigned lightCount = 0;
        if (!shader && state.renderStates[D3DRS_LIGHTING] && !layout.pretransformed) {
            for (const auto& entry : state.lights) {
                if (!entry.second.enabled) continue;
                if (entry.second.light.Type != D3DLIGHT_DIRECTIONAL) {
                    ReportUnsupported("point and spot lights (not lit)");
                    continue;
                }
                if (lightCount == kMaxActiveLights) {
                    ReportUnsupported("more than eight enabled lights");
                    break;
                }
                lights[lightCount++] = &entry.second.light;
            }
        }
        bool bound[kStageCount] = {};
        unsigned stages = ActiveStages(state);
        for (unsigned i = 0; i < stages; ++i) bound[i] = state.textures[i] != nullptr;
        ProgramKey key;
        key.fragment = MakeFragmentKey(state, bound, layout.pretransformed);
        if (shader)
            key.shaderSerial = shader->serial;
        else
            key.fixed = MakeFixedVertexKey(state, layout, lightCount, stages);
        Program* program = FindProgram(key, shader);
        if (!program) return;
        glUseProgram(program->id);

        // Textures and samplers.
        for (unsigned i = 0; i < stages; ++i) {
            if (!bound[i]) continue;
            Texture& t = *state.textures[i];
            glActiveTexture(GL_TEXTURE0 + i);
            EnsureTexture(t);
            glBindTexture(GL_TEXTURE_2D, t.glName);
            SetSampler(i, state.samplerStates[i], t.GetLevelCount());
        }
        glActiveTexture(GL_TEXTURE0);

        // Vertex attributes.
        unsigned enabled = 0;
        GLint first = GLint(draw.startVertex);
        if (draw.userData) {
            glBindBuffer(GL_ARRAY_BUFFER, m_upBuffer);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(draw.vertexCount) * draw.userStride), draw.userData,
                         GL_STREAM_DRAW);
            first = 0;
        }
        for (const D3DVERTEXELEMENT9& e : layout.elements) {
            int location = -1;
            if (shader) {
                for (const d3d9shader::GlslInput& in : shader->Glsl().inputs)
                    if (in.usage == e.Usage && in.usageIndex == e.UsageIndex) location = int(in.location);
            } else {
                location = FixedLocation(e);
            }
            if (location < 0 || location >= int(kAttributeCount) || (enabled & (1u << location))) continue;
            GLint size;
            GLenum type;
            GLboolean normalized;
            if (!AttributeFormat(e.Type, size, type, normalized)) continue;
            AttributeBinding binding{m_upBuffer, size, type, normalized, 0, e.Offset};
            if (draw.userData) {
                if (e.Stream != 0) continue;
                binding.stride = GLsizei(draw.userStride);
            } else {
                const StreamBinding& s = state.streams[e.Stream];
                if (!s.buffer) continue;
                EnsureBuffer(*s.buffer);
                binding.buffer = s.buffer->glName;
                binding.offset += s.offset;
                binding.stride = GLsizei(s.stride);
            }
            // Only what changed is sent: respecifying an attribute makes the driver revalidate its
            // vertex input even when nothing differs.
            if (!(m_enabledAttributes & (1u << location))) glEnableVertexAttribArray(GLuint(location));
            if (!(m_attributes[location] == binding)) {
                glBindBuffer(GL_ARRAY_BUFFER, binding.buffer);
                glVertexAttribPointer(GLuint(location), size, type, normalized, binding.stride,
                                      reinterpret_cast<const void*>(binding.offset));
                m_attributes[location] = binding;
            }
            enabled |= 1u << location;
        }
        for (unsigned l = 0; l < kAttributeCount; ++l)
            if (!(enabled & (1u << l)) && (m_enabledAttributes & (1u << l))) glDisableVertexAttribArray(l);
        m_enabledAttributes = enabled;

        SetUniforms(*program, state, layout, lights, lightCount);
        SetPipelineState(state, layout.pretransformed);
        if (m_profile) {
            m_profile->Begin();
            glDrawArrays(Primitive(draw.type), first, GLsizei(draw.vertexCount));
            std::string what = (shader ? "vs" + std::to_string(shader->serial) : key.fixed.Text()) + " " +
                               key.fragment.Text();
            const DWORD* rs = state.renderStates;
            what += " z" + std::to_string(rs[D3DRS_ZENABLE]) + std::to_string(rs[D3DRS_ZWRITEENABLE]) + " b" +
                    std::to_string(rs[D3DRS_ALPHABLENDENABLE]) + " clip" +
                    std::to_string(layout.pretransformed ? 0 : rs[D3DRS_CLIPPLANEENABLE]);
            m_profile->End(what, draw.primitiveCount);
        } else {
            glDrawArrays(Primitive(draw.type), first, GLsizei(draw.vertexCount));
        }
    }

    HRESULT Present() override {
        m_context->MakeCurrent();
        GLint w = GLint(m_desc.width), h = GLint(m_desc.height);
        glDisable(GL_SCISSOR_TEST);
        if (m_desc.preserveBackBuffer) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_frontFbo);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        } else {
            // The back buffer becomes the front buffer and the old front the next back buffer. A copy
            // would make the driver finish the whole frame before the next one could be started.
            std::swap(m_color, m_front);
            glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
            glBindFramebuffer(GL_FRAMEBUFFER, m_frontFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_front);
        }
        m_hasFront = true;
        if (m_profile) m_profile->Frame(m_desc.width, m_desc.height);
        if (m_context->Window()) {
            int dw = 0, dh = 0;
            m_context->DrawableSize(dw, dh);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frontFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                              (dw == w && dh == h) ? GL_NEAREST : GL_LINEAR);
            m_context->Swap();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        ThrottleFrames();
        if (m_paced) {
            const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
            const int64_t delay = m_pacer.DelayFor(now);
            if (delay > 0) std::this_thread::sleep_for(std::chrono::microseconds(delay));
        }
        return D3D_OK;
    }

    void ReadBackBuffer(uint32_t* argb) override {
        m_context->MakeCurrent();
        Read(m_fbo, m_desc.width, m_desc.height, argb, m_opaqueTarget);
    }

    bool ReadFrontBuffer(uint32_t* argb, UINT& width, UINT& height) override {
        width = m_desc.width;
        height = m_desc.height;
        if (!m_hasFront) return false;
        m_context->MakeCurrent();
        Read(m_frontFbo, width, height, argb, true);
        return true;
    }

    void* CreateFence() override {
        m_context->MakeCurrent();
        return glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }

    bool FenceSignaled(void* fence) override {
        m_context->MakeCurrent();
        // A short wait before "not yet": callers poll in a loop until the frame is drawn, and a wait in
        // the driver sleeps where the loop would keep a processor busy.
        GLenum r = glClientWaitSync(static_cast<GLsync>(fence), GL_SYNC_FLUSH_COMMANDS_BIT, kFencePollWaitNs);
        return r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED || r == GL_WAIT_FAILED;
    }

    void DestroyFence(void* fence) override {
        if (!fence || !m_context) return;
        m_context->MakeCurrent();
        glDeleteSync(static_cast<GLsync>(fence));
    }

    void ForgetTexture(Texture& t) override {
        if (!t.glName || !m_context) return;
        m_context->MakeCurrent();
        glDeleteTextures(1, &t.glName);
        t.glName = 0;
    }

    void ForgetBuffer(VertexBuffer& b) override {
        if (!b.glName || !m_context) return;
        m_context->MakeCurrent();
        // Deleting detaches the buffer from the attributes; a later buffer may get the same name.
        for (AttributeBinding& a : m_attributes)
            if (a.buffer == b.glName) a = AttributeBinding{};
        glDeleteBuffers(1, &b.glName);
        b.glName = 0;
    }

    void ForgetShader(VertexShader& s) override {
        if (!m_context) return;
        m_context->MakeCurrent();
        for (auto it = m_programs.begin(); it != m_programs.end();) {
            if (it->second.shaderSerial == s.serial) {
                glDeleteProgram(it->second.id);
                it = m_programs.erase(it);
            } else {
                ++it;
            }
        }
        if (s.glShader) glDeleteShader(s.glShader);
        s.glShader = 0;
    }

private:
    // At most two presented frames are queued: the frame before this one must be finished. It was
    // drawn while this one was prepared, so the wait is short and the queued work stays bounded.
    void ThrottleFrames() {
        GLsync frame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        if (m_lastFrame) {
            glClientWaitSync(m_lastFrame, 0, GLuint64(2000000000));
            glDeleteSync(m_lastFrame);
        }
        m_lastFrame = frame;
    }

    void DeleteTargets() {
        if (m_lastFrame) glDeleteSync(m_lastFrame);
        m_lastFrame = nullptr;
        GLuint fbos[2] = {m_fbo, m_frontFbo};
        GLuint rbs[3] = {m_color, m_depth, m_front};
        glDeleteFramebuffers(2, fbos);
        glDeleteRenderbuffers(3, rbs);
        m_fbo = m_frontFbo = m_color = m_depth = m_front = 0;
    }

    void Read(GLuint fbo, UINT width, UINT height, uint32_t* argb, bool opaque) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, argb);
        if (opaque)
            for (size_t i = 0, n = size_t(width) * height; i < n; ++i) argb[i] |= 0xFF000000u;
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    }

    Program* FindProgram(const ProgramKey& key, VertexShader* shader) {
        const FixedVertexKey& fixed = key.fixed;
        const FragmentKey& fragment = key.fragment;
        auto it = m_programs.find(key);
        if (it != m_programs.end()) return &it->second;
        GLuint vs = 0;
        if (shader) {
            if (!shader->glShader) shader->glShader = Compile(GL_VERTEX_SHADER, shader->Glsl().source);
            vs = shader->glShader;
        } else {
            std::string vkey = fixed.Text();
            auto v = m_vertexShaders.find(vkey);
            if (v == m_vertexShaders.end())
                v = m_vertexShaders.emplace(vkey, Compile(GL_VERTEX_SHADER, FixedVertexSource(fixed))).first;
            vs = v->second;
        }
        std::string fkey = fragment.Text();
        auto f = m_fragmentShaders.find(fkey);
        if (f == m_fragmentShaders.end())
            f = m_fragmentShaders.emplace(fkey, Compile(GL_FRAGMENT_SHADER, FragmentSource(fragment))).first;
        if (!vs || !f->second) return nullptr;
        Program p;
        p.id = glCreateProgram();
        glAttachShader(p.id, vs);
        glAttachShader(p.id, f->second);
        glLinkProgram(p.id);
        GLint ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(p.id, sizeof log - 1, nullptr, log);
            ReportError(std::string("GLSL link failed: ") + log);
            glDeleteProgram(p.id);
            return nullptr;
        }
        glDetachShader(p.id, vs);
        glDetachShader(p.id, f->second);
        for (int u = 0; u < U_SAMPLER0; ++u) p.uniforms[u] = glGetUniformLocation(p.id, kUniformNames[u]);
        glUseProgram(p.id);
        for (unsigned i = 0; i < kStageCount; ++i) {
            std::string name = "aq_sampler" + std::to_string(i);
            p.uniforms[U_SAMPLER0 + i] = glGetUniformLocation(p.id, name.c_str());
            if (p.uniforms[U_SAMPLER0 + i] >= 0) glUniform1i(p.uniforms[U_SAMPLER0 + i], GLint(i));
        }
        p.shaderSerial = shader ? shader->serial : 0;
        return &m_programs.emplace(key, p).first->second;
    }

    void EnsureTexture(Texture& t) {
        TexelFormat tf{};
        if (!TexelFormatOf(t.Format(), tf)) return;
        std::vector<TextureLevel>& levels = t.Levels();
        unsigned bpp = BytesPerPixel(t.Format());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (!t.glName) {
            glGenTextures(1, &t.glName);
            glBindTexture(GL_TEXTURE_2D, t.glName);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size() - 1));
            if (tf.opaque) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
            for (size_t i = 0; i < levels.size(); ++i) {
                TextureLevel& l = levels[i];
                if (m_profile) m_profile->TextureBytes(l.bits.size(), i == 0 ? l.width : 0, l.height, levels.size());
                glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(l.pitch / bpp));
                glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(tf.internal), GLsizei(l.width), GLsizei(l.height), 0,
                             tf.format, tf.type, l.bits.data());
                l.uploadPending = false;
            }
        } else {
            glBindTexture(GL_TEXTURE_2D, t.glName);
            for (size_t i = 0; i < levels.size(); ++i) {
                TextureLevel& l = levels[i];
                if (!l.uploadPending) continue;
                const RECT& r = l.uploadRect;
                glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(l.pitch / bpp));
                glTexSubImage2D(GL_TEXTURE_2D, GLint(i), r.left, r.top, r.right - r.left, r.bottom - r.top, tf.format,
                                tf.type, l.bits.data() + size_t(r.top) * l.pitch + size_t(r.left) * bpp);
                l.uploadPending = false;
            }
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }

    void EnsureBuffer(VertexBuffer& b) {
        if (!b.glName) {
            glGenBuffers(1, &b.glName);
            glBindBuffer(GL_ARRAY_BUFFER, b.glName);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.Data().size()), b.Data().data(), GL_DYNAMIC_DRAW);
            if (m_profile) m_profile->BufferBytes(b.Data().size(), false);
        } else if (b.uploadBegin < b.uploadEnd) {
            if (m_profile) m_profile->BufferBytes(b.Data().size(), true);
            // New storage with the whole shadow copy rather than a partial update: a buffer that draws
            // queued earlier in the frame still read would otherwise make the driver finish those first.
            glBindBuffer(GL_ARRAY_BUFFER, b.glName);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.Data().size()), b.Data().data(), GL_DYNAMIC_DRAW);
        }
        b.uploadBegin = b.uploadEnd = 0;
    }

    void SetSampler(unsigned unit, const DWORD* s, DWORD levels) {
        SamplerInputs& last = m_samplerInputs[unit];
        const bool mipmapped = levels > 1;
        if (last.valid && last.mipmapped == mipmapped && std::memcmp(last.states, s, sizeof last.states) == 0) return;
        std::memcpy(last.states, s, sizeof last.states);
        last.mipmapped = mipmapped;
        last.valid = true;
        GLuint sampler = m_samplers[unit];
        glBindSampler(unit, sampler);
        DWORD mag = s[D3DSAMP_MAGFILTER], min = s[D3DSAMP_MINFILTER];
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(MinFilter(min, s[D3DSAMP_MIPFILTER], levels)));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GLint(MagFilter(mag)));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(Address(s[D3DSAMP_ADDRESSU])));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(Address(s[D3DSAMP_ADDRESSV])));
        float border[4];
        Color(s[D3DSAMP_BORDERCOLOR], border);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, AsFloat(s[D3DSAMP_MIPMAPLODBIAS]));
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(s[D3DSAMP_MAXMIPLEVEL]));
        // Anisotropy only where the driver has it.
        const DWORD maxAnisotropy = m_maxAnisotropy;
        if (maxAnisotropy > 1) {
            float anisotropy = 1.0f;
            if (min == D3DTEXF_ANISOTROPIC || mag == D3DTEXF_ANISOTROPIC)
                anisotropy = float(std::max<DWORD>(1, std::min<DWORD>(s[D3DSAMP_MAXANISOTROPY], maxAnisotropy)));
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        }
    }

    void SetUniforms(Program& p, const DeviceState& s, const VertexLayout& layout, const D3DLIGHT9* const* lights,
                     unsigned lightCount) {
        const GLint* u = p.uniforms;
        // Uploads of a uniform the program uses, skipped when the value is the one it holds already.
        auto vec = [&](int id, GLsizei n, GLsizei width, const float* v) {
            if (u[id] < 0 || !Changed(p, id, v, size_t(n) * size_t(width))) return;
            switch (width) {
                case 1: glUniform1fv(u[id], n, v); break;
                case 2: glUniform2fv(u[id], n, v); break;
                case 3: glUniform3fv(u[id], n, v); break;
                default: glUniform4fv(u[id], n, v); break;
            }
        };
        auto matrix = [&](int id, GLsizei width, const float* v) {
            if (u[id] < 0 || !Changed(p, id, v, size_t(width) * size_t(width))) return;
            if (width == 3)
                glUniformMatrix3fv(u[id], 1, GL_FALSE, v);
            else
                glUniformMatrix4fv(u[id], 1, GL_FALSE, v);
        };
        const D3DVIEWPORT9& vp = s.viewport;
        const float halfPixel[2] = {1.0f / float(vp.Width), 1.0f / float(vp.Height)};
        vec(U_HALF_PIXEL, 1, 2, halfPixel);
        const float viewport[4] = {float(vp.X), float(vp.Y), float(vp.Width), float(vp.Height)};
        vec(U_VIEWPORT, 1, 4, viewport);
        const float depthRange[2] = {vp.MinZ, vp.MaxZ};
        vec(U_DEPTH_RANGE, 1, 2, depthRange);
        if (u[U_CLIP_PLANE] >= 0) {
            // A plane that is off gets a zero distance everywhere: some drivers clip by a written
            // distance even while its GL_CLIP_DISTANCE switch is off.
            float planes[kClipPlaneCount][4] = {};
            const DWORD enabled = layout.pretransformed ? 0 : s.renderStates[D3DRS_CLIPPLANEENABLE];
            for (unsigned i = 0; i < kClipPlaneCount; ++i)
                if (enabled & (1u << i)) std::memcpy(planes[i], s.clipPlanes[i], sizeof planes[i]);
            vec(U_CLIP_PLANE, kClipPlaneCount, 4, &planes[0][0]);
        }
        vec(U_CONSTANTS, kConstantCount, 4, &s.constants[0][0]);
        const D3DMATRIX& world = s.transforms[0];
        const D3DMATRIX& view = s.transforms[1];
        matrix(U_WORLD, 4, &world.m[0][0]);
        matrix(U_VIEW, 4, &view.m[0][0]);
        matrix(U_PROJ, 4, &s.transforms[2].m[0][0]);
        if (u[U_NORMAL_MATRIX] >= 0) {
            D3DMATRIX wv;
            Multiply(world, view, wv);
            float n[9];
            NormalMatrix(wv, n);
            matrix(U_NORMAL_MATRIX, 3, n);
        }
        const D3DMATERIAL9& m = s.material;
        vec(U_MAT_DIFFUSE, 1, 4, &m.Diffuse.r);
        vec(U_MAT_AMBIENT, 1, 4, &m.Ambient.r);
        vec(U_MAT_SPECULAR, 1, 4, &m.Specular.r);
        vec(U_MAT_EMISSIVE, 1, 4, &m.Emissive.r);
        float c[4];
        if (u[U_GLOBAL_AMBIENT] >= 0) {
            Color(s.renderStates[D3DRS_AMBIENT], c);
            vec(U_GLOBAL_AMBIENT, 1, 4, c);
        }
        if (lightCount > 0) {
            float diffuse[kMaxActiveLights][4], ambient[kMaxActiveLights][4], dir[kMaxActiveLights][3];
            for (unsigned i = 0; i < lightCount; ++i) {
                const D3DLIGHT9& l = *lights[i];
                std::memcpy(diffuse[i], &l.Diffuse, 16);
                std::memcpy(ambient[i], &l.Ambient, 16);
                // Lighting is done in camera space: the direction towards the light, through the view.
                const float d[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
                float v[3];
                for (int j = 0; j < 3; ++j) v[j] = d[0] * view.m[0][j] + d[1] * view.m[1][j] + d[2] * view.m[2][j];
                float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                for (int j = 0; j < 3; ++j) dir[i][j] = len > 0 ? -v[j] / len : 0.0f;
            }
            vec(U_LIGHT_DIFFUSE, GLsizei(lightCount), 4, &diffuse[0][0]);
            vec(U_LIGHT_AMBIENT, GLsizei(lightCount), 4, &ambient[0][0]);
            vec(U_LIGHT_DIR, GLsizei(lightCount), 3, &dir[0][0]);
        }
        const float fog[3] = {AsFloat(s.renderStates[D3DRS_FOGSTART]), AsFloat(s.renderStates[D3DRS_FOGEND]),
                              AsFloat(s.renderStates[D3DRS_FOGDENSITY])};
        vec(U_FOG_PARAMS, 1, 3, fog);
        if (u[U_FOG_COLOR] >= 0) {
            Color(s.renderStates[D3DRS_FOGCOLOR], c);
            vec(U_FOG_COLOR, 1, 4, c);
        }
        if (u[U_TFACTOR] >= 0) {
            Color(s.renderStates[D3DRS_TEXTUREFACTOR], c);
            vec(U_TFACTOR, 1, 4, c);
        }
        const float alphaRef = float(s.renderStates[D3DRS_ALPHAREF] & 0xFF);
        vec(U_ALPHA_REF, 1, 1, &alphaRef);
        if (u[U_STAGE_CONSTANT] >= 0) {
            float k[kStageCount][4];
            for (unsigned i = 0; i < kStageCount; ++i) Color(s.stageStates[i][D3DTSS_CONSTANT], k[i]);
            vec(U_STAGE_CONSTANT, kStageCount, 4, &k[0][0]);
        }
    }

    // The inputs of SetPipelineState at its last run: the same inputs leave the GL state as it is.
    struct PipelineInputs {
        D3DVIEWPORT9 viewport;
        DWORD states[std::size(kPipelineStates)];
        DWORD pretransformed;  // a DWORD: the struct has no padding and compares with memcmp
    };

    void SetPipelineState(const DeviceState& s, bool pretransformed) {
        const DWORD* rs = s.renderStates;
        const D3DVIEWPORT9& vp = s.viewport;
        PipelineInputs in{};
        in.viewport = vp;
        for (size_t i = 0; i < std::size(kPipelineStates); ++i) in.states[i] = rs[kPipelineStates[i]];
        in.pretransformed = pretransformed;
        if (m_pipelineValid && std::memcmp(&in, &m_pipeline, sizeof in) == 0) return;
        m_pipeline = in;
        m_pipelineValid = true;
        glViewport(GLint(vp.X), GLint(vp.Y), GLsizei(vp.Width), GLsizei(vp.Height));
        glDepthRange(vp.MinZ, vp.MaxZ);
        if (rs[D3DRS_ZENABLE] && m_depth) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        // Clockwise on Direct3D's screen is counter-clockwise in the flipped GL window.
        glFrontFace(GL_CCW);
        switch (rs[D3DRS_CULLMODE]) {
            case D3DCULL_CW:
                glEnable(GL_CULL_FACE);
                glCullFace(GL_FRONT);
                break;
            case D3DCULL_CCW:
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
                break;
            default: glDisable(GL_CULL_FACE); break;
        }
        glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                         : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                                   : GL_FILL);
        if (rs[D3DRS_ALPHABLENDENABLE]) {
            glEnable(GL_BLEND);
            GLenum src, dst, srcA, dstA;
            BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], src, dst);
            if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
                BlendPair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], srcA, dstA);
                glBlendFuncSeparate(src, dst, srcA, dstA);
                glBlendEquationSeparate(BlendEquation(rs[D3DRS_BLENDOP]), BlendEquation(rs[D3DRS_BLENDOPALPHA]));
            } else {
                glBlendFunc(src, dst);
                glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
            }
            float f[4];
            Color(rs[D3DRS_BLENDFACTOR], f);
            glBlendColor(f[0], f[1], f[2], f[3]);
        } else {
            glDisable(GL_BLEND);
        }
        DWORD mask = rs[D3DRS_COLORWRITEENABLE];
        glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                    mask & 8 ? GL_TRUE : GL_FALSE);
        if (rs[D3DRS_DITHERENABLE])
            glEnable(GL_DITHER);
        else
            glDisable(GL_DITHER);
        DWORD planes = pretransformed ? 0 : rs[D3DRS_CLIPPLANEENABLE];
        for (unsigned i = 0; i < kClipPlaneCount; ++i) {
            if (planes & (1u << i))
                glEnable(GL_CLIP_DISTANCE0 + i);
            else
                glDisable(GL_CLIP_DISTANCE0 + i);
        }
        glDisable(GL_SCISSOR_TEST);
    }

    std::unique_ptr<GlContext> m_context;
    SwapChainDesc m_desc;
    GLuint m_fbo = 0, m_color = 0, m_depth = 0, m_frontFbo = 0, m_front = 0;
    bool m_hasFront = false;
    GLsync m_lastFrame = nullptr;  // fence after the last presented frame
    PresentPacer m_pacer;          // real windows only: presents one refresh period apart
    bool m_paced = false;
    bool m_opaqueTarget = true;
    std::unique_ptr<GlDrawProfile> m_profile;  // AQUA_GL_PROFILE
    DWORD m_maxAnisotropy = 1;                 // 1: the driver has no anisotropic filtering
    GLuint m_vao = 0, m_upBuffer = 0;
    GLuint m_samplers[kSamplerCount] = {};
    unsigned m_enabledAttributes = 0;
    AttributeBinding m_attributes[kAttributeCount];  // as last sent for each attribute location
    PipelineInputs m_pipeline{};
    // The sampler states each sampler object was last set from: the same states are not set again.
    struct SamplerInputs {
        DWORD states[kSamplerStateCount];
        bool mipmapped;
        bool valid = false;
    };
    SamplerInputs m_samplerInputs[kSamplerCount] = {};
    bool m_pipelineValid = false;  // false after GL state was changed elsewhere (clears, new targets)
    std::unordered_map<ProgramKey, Program, ProgramKeyHash> m_programs;
    std::unordered_map<std::string, GLuint> m_vertexShaders;
    std::unordered_map<std::string, GLuint> m_fragmentShaders;
};

}  // namespace

// The software rasteriser allocates and frees its binned geometry (many blocks of a few tens of
// kilobytes) and vertex buffers of about a megabyte for every frame. With the allocator's defaults the
// freed memory goes back to the system and comes back as fresh, zeroed pages the next frame. Up to
// 64 MB of it is kept: no more than a frame's peak, and it saves those page faults. An explicit malloc
// tuning in GLIBC_TUNABLES is left alone.
static void KeepFreedFrameMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        if (tunables && std::strstr(tunables, "glibc.malloc.")) return;
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
}

std::unique_ptr<Backend> CreateGlBackend() {
    KeepFreedFrameMemory();
    return std::make_unique<GlBackend>();
}

}  // namespace d3d9impl
