// Device: creating resources, shaders, declarations and queries; texture updates; front-buffer capture.
#include <algorithm>
#include <cstring>

#include "d3d9/d3d9.h"
#include "device.h"
#include "formats.h"
#include "gl/gl_conventions.h"
#include "unsupported.h"
#include "win32/monitor.h"
#include "win32/window.h"

namespace d3d9impl {

namespace {

UINT FullChain(UINT width, UINT height) {
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

}  // namespace

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** out, HANDLE* shared) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (shared || width == 0 || height == 0 || width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight ||
        pool > D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_AUTOGENMIPMAP)) {
        ReportUnsupported("render-target, depth-stencil and self-generating mipmap textures");
        return D3DERR_NOTAVAILABLE;
    }
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    D3DDISPLAYMODE desktop;
    m_d3d->GetAdapterDisplayMode(m_adapter, &desktop);
    if (FAILED(m_d3d->CheckDeviceFormat(m_adapter, m_type, desktop.Format, 0, D3DRTYPE_TEXTURE, format)) ||
        BytesPerPixel(format) == 0)
        return D3DERR_INVALIDCALL;
    UINT chain = FullChain(width, height);
    if (levels == 0) levels = chain;
    if (levels > chain) return D3DERR_INVALIDCALL;
    auto* texture = new Texture(this, width, height, levels, usage, format, pool);
    Log("CreateTexture(%ux%u, %u, 0x%x, %s, %u) = %s", width, height, levels, unsigned(usage), FormatName(format),
        unsigned(pool), texture->Label());
    *out = texture;
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                   HANDLE* shared) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (shared || length == 0 || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    if (fvf != 0 && length < FvfStride(fvf)) return D3DERR_INVALIDCALL;
    auto* buffer = new VertexBuffer(this, length, usage, fvf, pool);
    Log("CreateVertexBuffer(%u, 0x%x, 0x%x, %u) = %s", length, unsigned(usage), unsigned(fvf), unsigned(pool),
        buffer->Label());
    *out = buffer;
    return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** out, HANDLE* shared) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (shared || width == 0 || height == 0 || pool == D3DPOOL_MANAGED || pool > D3DPOOL_SCRATCH ||
        BytesPerPixel(format) == 0 || width > 16384 || height > 16384)
        return D3DERR_INVALIDCALL;
    auto* surface = new PlainSurface(this, width, height, format, pool, false, true);
    Log("CreateOffscreenPlainSurface(%ux%u, %s, %u) = %s", width, height, FormatName(format), unsigned(pool),
        surface->Label());
    *out = surface;
    return D3D_OK;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) {
    auto* src = static_cast<Texture*>(source);
    auto* dst = static_cast<Texture*>(destination);
    if (!src || !dst || src == dst || src->GetOwner() != this || dst->GetOwner() != this) return D3DERR_INVALIDCALL;
    if (src->Pool() != D3DPOOL_SYSTEMMEM || dst->Pool() != D3DPOOL_DEFAULT || src->Format() != dst->Format())
        return D3DERR_INVALIDCALL;
    std::vector<TextureLevel>& from = src->Levels();
    std::vector<TextureLevel>& to = dst->Levels();
    // The destination's top level matches some source level; the levels below follow it.
    size_t first = 0;
    while (first < from.size() && (from[first].width != to[0].width || from[first].height != to[0].height)) ++first;
    if (first == from.size() || first + to.size() > from.size()) return D3DERR_INVALIDCALL;
    for (const TextureLevel& l : from)
        if (l.locked) return D3DERR_INVALIDCALL;
    for (const TextureLevel& l : to)
        if (l.locked) return D3DERR_INVALIDCALL;
    if (src->dirtyAny) {
        const unsigned bpp = BytesPerPixel(src->Format());
        RECT copied = src->dirty;
        for (size_t j = 0; j < to.size(); ++j) {
            size_t k = first + j;
            const TextureLevel& a = from[k];
            TextureLevel& b = to[j];
            RECT r = {LONG(src->dirty.left >> k), LONG(src->dirty.top >> k),
                      LONG((src->dirty.right + (1L << k) - 1) >> k), LONG((src->dirty.bottom + (1L << k) - 1) >> k)};
            r.right = std::min<LONG>(r.right, LONG(a.width));
            r.bottom = std::min<LONG>(r.bottom, LONG(a.height));
            if (r.left >= r.right || r.top >= r.bottom) continue;
            for (LONG y = r.top; y < r.bottom; ++y)
                std::memcpy(&b.bits[size_t(y) * b.pitch + size_t(r.left) * bpp],
                            &a.bits[size_t(y) * a.pitch + size_t(r.left) * bpp], size_t(r.right - r.left) * bpp);
            UniteRect(b.uploadRect, r, b.uploadPending);
            if (j == 0) copied = r;
        }
        Log("UpdateTexture(%s, %s, %ld, %ld, %ld, %ld)", src->Label(), dst->Label(), long(copied.left),
            long(copied.top), long(copied.right), long(copied.bottom));
    } else {
        Log("UpdateTexture(%s, %s, nothing dirty)", src->Label(), dst->Label());
    }
    src->dirtyAny = false;
    src->dirty = {};
    return D3D_OK;
}

HRESULT Device::GetFrontBufferData(UINT swapChain, IDirect3DSurface9* destination) {
    auto* surface = dynamic_cast<PlainSurface*>(destination);
    if (swapChain != 0 || !surface) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    if (surface->GetOwner() != this || surface->IsBackBuffer() || desc.Format != D3DFMT_A8R8G8B8 ||
        (desc.Pool != D3DPOOL_SYSTEMMEM && desc.Pool != D3DPOOL_SCRATCH))
        return D3DERR_INVALIDCALL;
    const d3d9::AdapterProfile* adapter = m_d3d->Adapter(m_adapter);
    UINT needW = m_pp.Windowed ? adapter->desktop.Width : m_pp.BackBufferWidth;
    UINT needH = m_pp.Windowed ? adapter->desktop.Height : m_pp.BackBufferHeight;
    if (desc.Width < needW || desc.Height < needH) return D3DERR_INVALIDCALL;
    if (IsLost()) return D3DERR_DEVICELOST;
    TextureLevel& level = surface->Level();
    if (level.locked) return D3DERR_INVALIDCALL;
    for (UINT y = 0; y < level.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(&level.bits[size_t(y) * level.pitch]);
        std::fill(row, row + level.width, 0xFF000000u);
    }
    std::vector<uint32_t> frame(size_t(m_pp.BackBufferWidth) * m_pp.BackBufferHeight);
    UINT fw = 0, fh = 0;
    if (m_backend->ReadFrontBuffer(frame.data(), fw, fh)) {
        // In a window the frame lies at the client area's place on the adapter's monitor.
        POINT origin = {0, 0};
        HWND window = m_pp.hDeviceWindow ? m_pp.hDeviceWindow : m_focus;
        if (m_pp.Windowed && window) {
            ClientToScreen(window, &origin);
            MONITORINFO monitor = {};
            monitor.cbSize = sizeof monitor;
            if (GetMonitorInfoW(m_d3d->GetAdapterMonitor(m_adapter), &monitor)) {
                origin.x -= monitor.rcMonitor.left;
                origin.y -= monitor.rcMonitor.top;
            }
        }
        for (UINT y = 0; y < fh; ++y) {
            LONG ty = origin.y + LONG(y);
            if (ty < 0 || ty >= LONG(level.height)) continue;
            for (UINT x = 0; x < fw; ++x) {
                LONG tx = origin.x + LONG(x);
                if (tx < 0 || tx >= LONG(level.width)) continue;
                uint32_t p = frame[size_t(y) * fw + x] | 0xFF000000u;
                std::memcpy(&level.bits[size_t(ty) * level.pitch + size_t(tx) * 4], &p, 4);
            }
        }
    }
    Log("GetFrontBufferData(%s)", surface->Label());
    return D3D_OK;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!elements) return D3DERR_INVALIDCALL;
    VertexLayout layout;
    for (unsigned i = 0;; ++i) {
        if (i >= MAXD3DDECLLENGTH) return D3DERR_INVALIDCALL;
        const D3DVERTEXELEMENT9& e = elements[i];
        if (e.Stream == 0xFF) break;
        if (e.Stream >= kStreamCount || e.Method != D3DDECLMETHOD_DEFAULT || e.Usage > D3DDECLUSAGE_SAMPLE ||
            DeclTypeSize(e.Type) == 0 || (e.Offset & 3) != 0)
            return D3DERR_INVALIDCALL;
        if (e.Type == D3DDECLTYPE_UDEC3 || e.Type == D3DDECLTYPE_DEC3N) {
            ReportUnsupported("UDEC3 and DEC3N vertex elements");
            return D3DERR_INVALIDCALL;
        }
        if (layout.Find(e.Usage, e.UsageIndex)) return D3DERR_INVALIDCALL;
        if (e.Usage == D3DDECLUSAGE_POSITIONT) layout.pretransformed = true;
        layout.elements.push_back(e);
    }
    auto* declaration = new VertexDeclaration(this, std::move(layout));
    Log("CreateVertexDeclaration(%zu) = %s", declaration->Layout().elements.size(), declaration->Label());
    *out = declaration;
    return D3D_OK;
}

HRESULT Device::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!function) return D3DERR_INVALIDCALL;
    d3d9shader::DecodedShader decoded;
    std::string error;
    if (!d3d9shader::Decode(function, 1u << 16, decoded, &error)) {
        ReportUnsupported("vertex shader tokens: " + error);
        return D3DERR_INVALIDCALL;
    }
    const size_t tokenCount = decoded.tokenCount;
    std::vector<DWORD> tokens(function, function + tokenCount);
    d3d9shader::GlslOptions options;
    options.declarations = kShaderDeclarations;
    options.epilogue = kShaderEpilogue;
    d3d9shader::GlslVertexShader glsl = d3d9shader::TranslateToGlsl(decoded, options);
    auto* shader = new VertexShader(this, std::move(tokens), std::move(decoded), std::move(glsl));
    Log("CreateVertexShader(%zu tokens) = %s", tokenCount, shader->Label());
    *out = shader;
    return D3D_OK;
}

HRESULT Device::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** out) {
    if (type != D3DQUERYTYPE_EVENT) {
        ReportUnsupported("queries other than event queries");
        return D3DERR_NOTAVAILABLE;
    }
    if (!out) return D3D_OK;  // only asks whether the type is supported
    *out = new Query(this, type);
    Log("CreateQuery(%u) = %s", unsigned(type), static_cast<Query*>(*out)->Label());
    return D3D_OK;
}

}  // namespace d3d9impl
