#include "resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "d3d9/d3d9errors.h"
#include "d3d9/d3d9flags.h"
#include "device.h"
#include "formats.h"
#include "unsupported.h"

namespace d3d9impl {

// --- DeviceChild ---------------------------------------------------------------------------------------

DeviceChild::DeviceChild(Device* device, bool holdsDevice) : m_device(device) {
    m_device->AddChild(this);
    if (holdsDevice) m_device->AddRef();
}

DeviceChild::~DeviceChild() {
    if (m_device) m_device->RemoveChild(this);
}

void DeviceChild::Detach() { m_device = nullptr; }

void DeviceChild::HoldDevice() {
    if (m_device) m_device->AddRef();
}

void DeviceChild::DropDevice() {
    if (m_device) m_device->Release();
}

void DeviceChild::SetLabel(const char* kind) {
    std::snprintf(m_label, sizeof m_label, "%s#%u", kind, m_device ? m_device->NextSerial() : 0u);
}

template <class I>
HRESULT DeviceObject<I>::GetDeviceFor(IDirect3DDevice9** ppDevice) {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    *ppDevice = m_device;
    if (!m_device) return D3DERR_INVALIDCALL;
    m_device->AddRef();
    return D3D_OK;
}

template class DeviceObject<IDirect3DTexture9>;
template class DeviceObject<IDirect3DSurface9>;
template class DeviceObject<IDirect3DVertexBuffer9>;
template class DeviceObject<IDirect3DVertexDeclaration9>;
template class DeviceObject<IDirect3DVertexShader9>;
template class DeviceObject<IDirect3DStateBlock9>;
template class DeviceObject<IDirect3DQuery9>;

void UniteRect(RECT& a, const RECT& b, bool& any) {
    if (b.left >= b.right || b.top >= b.bottom) return;
    if (!any) {
        a = b;
        any = true;
        return;
    }
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}

namespace {

void InitLevel(TextureLevel& l, D3DFORMAT format, UINT width, UINT height) {
    l.width = width;
    l.height = height;
    l.pitch = RowPitch(format, width);
    l.bits.assign(size_t(l.pitch) * height, 0);
    l.uploadPending = true;
    l.uploadRect = {0, 0, LONG(width), LONG(height)};
}

bool ResolveRect(const TextureLevel& l, const RECT* rect, RECT& out) {
    if (!rect) {
        out = {0, 0, LONG(l.width), LONG(l.height)};
        return true;
    }
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > LONG(l.width) || rect->bottom > LONG(l.height))
        return false;
    out = *rect;
    return true;
}

HRESULT LockLevel(TextureLevel& l, D3DFORMAT format, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags,
                  RECT& area) {
    if (!locked || l.locked) return D3DERR_INVALIDCALL;
    if (!ResolveRect(l, rect, area)) return D3DERR_INVALIDCALL;
    l.locked = true;
    l.lockedRect = area;
    l.lockedForWrite = (flags & D3DLOCK_READONLY) == 0;
    locked->Pitch = INT(l.pitch);
    locked->pBits = l.bits.data() + size_t(area.top) * l.pitch + size_t(area.left) * BytesPerPixel(format);
    return D3D_OK;
}

void UnlockLevel(TextureLevel& l) {
    l.locked = false;
    if (l.lockedForWrite) UniteRect(l.uploadRect, l.lockedRect, l.uploadPending);
    l.lockedForWrite = false;
}

}  // namespace

// --- Texture -------------------------------------------------------------------------------------------

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : DeviceObject(device, "texture"), m_format(format), m_usage(usage), m_pool(pool) {
    m_levels.resize(levels);
    for (UINT i = 0; i < levels; ++i) {
        InitLevel(m_levels[i], format, std::max(1u, width >> i), std::max(1u, height >> i));
        m_surfaces.push_back(std::make_unique<TextureSurface>(this, i));
    }
    dirty = {0, 0, LONG(width), LONG(height)};
}

Texture::~Texture() {
    if (m_device) m_device->GetBackendImpl().ForgetTexture(*this);
}

void Texture::Detach() {
    if (m_device) m_device->GetBackendImpl().ForgetTexture(*this);
    DeviceChild::Detach();
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level >= m_levels.size() || !desc) return D3DERR_INVALIDCALL;
    *desc = {m_format,
             D3DRTYPE_SURFACE,
             m_usage,
             m_pool,
             D3DMULTISAMPLE_NONE,
             0,
             m_levels[level].width,
             m_levels[level].height};
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (level >= m_levels.size()) return D3DERR_INVALIDCALL;
    AddRef();
    *out = m_surfaces[level].get();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (level >= m_levels.size()) return D3DERR_INVALIDCALL;
    if (m_pool == D3DPOOL_DEFAULT && !(m_usage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
    RECT area;
    HRESULT hr = LockLevel(m_levels[level], m_format, locked, rect, flags, area);
    if (FAILED(hr)) return hr;
    if (!(flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE))) {
        RECT top = {area.left << level, area.top << level, area.right << level, area.bottom << level};
        top.right = std::min(top.right, LONG(m_levels[0].width));
        top.bottom = std::min(top.bottom, LONG(m_levels[0].height));
        UniteRect(dirty, top, dirtyAny);
    }
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
    if (level >= m_levels.size() || !m_levels[level].locked) return D3DERR_INVALIDCALL;
    UnlockLevel(m_levels[level]);
    return D3D_OK;
}

HRESULT Texture::AddDirtyRect(const RECT* rect) {
    RECT area;
    if (!rect) {
        area = {0, 0, LONG(m_levels[0].width), LONG(m_levels[0].height)};
    } else {
        area = {std::max<LONG>(rect->left, 0), std::max<LONG>(rect->top, 0),
                std::min<LONG>(rect->right, LONG(m_levels[0].width)),
                std::min<LONG>(rect->bottom, LONG(m_levels[0].height))};
        if (area.left >= area.right || area.top >= area.bottom) return D3DERR_INVALIDCALL;
    }
    UniteRect(dirty, area, dirtyAny);
    return D3D_OK;
}

// --- TextureSurface ------------------------------------------------------------------------------------

ULONG TextureSurface::AddRef() { return m_texture->AddRef(); }
ULONG TextureSurface::Release() { return m_texture->Release(); }
HRESULT TextureSurface::GetDevice(IDirect3DDevice9** out) { return m_texture->GetDevice(out); }
HRESULT TextureSurface::GetDesc(D3DSURFACE_DESC* desc) { return m_texture->GetLevelDesc(m_level, desc); }
HRESULT TextureSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    return m_texture->LockRect(m_level, locked, rect, flags);
}
HRESULT TextureSurface::UnlockRect() { return m_texture->UnlockRect(m_level); }

// --- PlainSurface --------------------------------------------------------------------------------------

PlainSurface::PlainSurface(Device* device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, bool backBuffer,
                           bool lockable)
    : DeviceObject(device, backBuffer ? "backbuffer" : "surface", backBuffer ? 0 : 1),
      m_format(format),
      m_pool(pool),
      m_backBuffer(backBuffer),
      m_lockable(lockable || !backBuffer) {
    InitLevel(m_level, format, width, height);
    if (backBuffer) m_level.bits.clear();
}

HRESULT PlainSurface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {m_format,      D3DRTYPE_SURFACE,    m_backBuffer ? DWORD(D3DUSAGE_RENDERTARGET) : 0u,
             m_pool,        D3DMULTISAMPLE_NONE, 0,
             m_level.width, m_level.height};
    return D3D_OK;
}

HRESULT PlainSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (!m_lockable || !m_device) return D3DERR_INVALIDCALL;
    if (m_backBuffer && !m_level.locked) {
        // The back buffer lives in the back end: read it into the surface's memory.
        m_level.bits.assign(size_t(m_level.pitch) * m_level.height, 0);
        std::vector<uint32_t> argb(size_t(m_level.width) * m_level.height);
        m_device->GetBackendImpl().ReadBackBuffer(argb.data());
        unsigned bpp = BytesPerPixel(m_format);
        for (UINT y = 0; y < m_level.height; ++y)
            for (UINT x = 0; x < m_level.width; ++x)
                FromArgb(m_format, argb[size_t(y) * m_level.width + x], &m_level.bits[y * m_level.pitch + x * bpp]);
    }
    RECT area;
    return LockLevel(m_level, m_format, locked, rect, flags, area);
}

HRESULT PlainSurface::UnlockRect() {
    if (!m_level.locked) return D3DERR_INVALIDCALL;
    if (m_backBuffer && m_level.lockedForWrite) ReportUnsupported("writing into the back buffer through a lock");
    UnlockLevel(m_level);
    return D3D_OK;
}

// --- VertexBuffer --------------------------------------------------------------------------------------

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : DeviceObject(device, "vertexbuffer"), m_usage(usage), m_fvf(fvf), m_pool(pool), m_data(length, 0) {
    uploadBegin = 0;
    uploadEnd = length;
}

VertexBuffer::~VertexBuffer() {
    if (m_device) m_device->GetBackendImpl().ForgetBuffer(*this);
}

void VertexBuffer::Detach() {
    if (m_device) m_device->GetBackendImpl().ForgetBuffer(*this);
    DeviceChild::Detach();
}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    UINT length = UINT(m_data.size());
    if (offset > length || (size != 0 && size > length - offset)) return D3DERR_INVALIDCALL;
    if (size == 0) size = length - offset;
    if (m_lockCount == 0) {
        m_lockBegin = offset;
        m_lockEnd = offset + size;
        m_lockWrites = false;
    } else {
        m_lockBegin = std::min(m_lockBegin, offset);
        m_lockEnd = std::max(m_lockEnd, offset + size);
    }
    if (!(flags & D3DLOCK_READONLY)) m_lockWrites = true;
    ++m_lockCount;
    *data = m_data.data() + offset;
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
    if (m_lockCount == 0) return D3DERR_INVALIDCALL;
    if (--m_lockCount == 0 && m_lockWrites) {
        if (uploadBegin >= uploadEnd) {
            uploadBegin = m_lockBegin;
            uploadEnd = m_lockEnd;
        } else {
            uploadBegin = std::min(uploadBegin, m_lockBegin);
            uploadEnd = std::max(uploadEnd, m_lockEnd);
        }
    }
    return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, m_usage, m_pool, UINT(m_data.size()), m_fvf};
    return D3D_OK;
}

// --- VertexDeclaration ---------------------------------------------------------------------------------

VertexDeclaration::VertexDeclaration(Device* device, VertexLayout layout)
    : DeviceObject(device, "declaration"), m_layout(std::move(layout)) {}

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
    if (!count) return D3DERR_INVALIDCALL;
    *count = UINT(m_layout.elements.size() + 1);
    if (elements) {
        std::copy(m_layout.elements.begin(), m_layout.elements.end(), elements);
        elements[m_layout.elements.size()] = D3DDECL_END();
    }
    return D3D_OK;
}

// --- VertexShader --------------------------------------------------------------------------------------

VertexShader::VertexShader(Device* device, std::vector<DWORD> tokens, d3d9shader::DecodedShader decoded,
                           d3d9shader::GlslVertexShader glsl)
    : DeviceObject(device, "vertexshader"),
      serial(device->NextSerial()),
      m_tokens(std::move(tokens)),
      m_decoded(std::move(decoded)),
      m_glsl(std::move(glsl)) {}

VertexShader::~VertexShader() {
    if (m_device) m_device->GetBackendImpl().ForgetShader(*this);
}

void VertexShader::Detach() {
    if (m_device) m_device->GetBackendImpl().ForgetShader(*this);
    DeviceChild::Detach();
}

HRESULT VertexShader::GetFunction(void* data, UINT* size) {
    if (!size) return D3DERR_INVALIDCALL;
    UINT bytes = UINT(m_tokens.size() * sizeof(DWORD));
    if (data) {
        if (*size < bytes) return D3DERR_INVALIDCALL;
        std::memcpy(data, m_tokens.data(), bytes);
    }
    *size = bytes;
    return D3D_OK;
}

// --- StateBlock ----------------------------------------------------------------------------------------

StateBlock::StateBlock(Device* device) : DeviceObject(device, "stateblock") { SetDefaultState(values, false, 0, 0); }

StateBlock::~StateBlock() { UnbindAll(values); }

void StateBlock::Detach() {
    UnbindAll(values);
    DeviceChild::Detach();
}

HRESULT StateBlock::Capture() {
    if (!m_device) return D3DERR_INVALIDCALL;
    m_device->CaptureInto(*this);
    return D3D_OK;
}

HRESULT StateBlock::Apply() {
    if (!m_device) return D3DERR_INVALIDCALL;
    m_device->ApplyFrom(*this);
    return D3D_OK;
}

// --- Query ---------------------------------------------------------------------------------------------

Query::Query(Device* device, D3DQUERYTYPE type) : DeviceObject(device, "query"), m_type(type) {}

Query::~Query() { DropFence(); }

void Query::DropFence() {
    if (m_fence && m_device) m_device->GetBackendImpl().DestroyFence(m_fence);
    m_fence = nullptr;
}

void Query::Detach() {
    DropFence();
    DeviceChild::Detach();
}

HRESULT Query::Issue(DWORD flags) {
    if (!m_device || (flags & D3DISSUE_BEGIN) || !(flags & D3DISSUE_END)) return D3DERR_INVALIDCALL;
    DropFence();
    m_issued = true;
    if (!m_device->IsLost()) m_fence = m_device->GetBackendImpl().CreateFence();
    return D3D_OK;
}

HRESULT Query::GetData(void* data, DWORD size, DWORD) {
    if (!m_device) return D3DERR_INVALIDCALL;
    if (m_device->IsLost()) return D3DERR_DEVICELOST;
    if (data && size != 0 && size < sizeof(BOOL)) return D3DERR_INVALIDCALL;
    if (m_issued && m_fence && !m_device->GetBackendImpl().FenceSignaled(m_fence)) return S_FALSE;
    DropFence();
    if (data && size >= sizeof(BOOL)) {
        BOOL done = TRUE;
        std::memcpy(data, &done, sizeof done);
    }
    return S_OK;
}

// --- Bindings ------------------------------------------------------------------------------------------

void UnbindAll(DeviceState& s) {
    for (Texture*& t : s.textures) Bind(t, static_cast<Texture*>(nullptr));
    for (StreamBinding& b : s.streams) Bind(b.buffer, static_cast<VertexBuffer*>(nullptr));
    Bind(s.declaration, static_cast<VertexDeclaration*>(nullptr));
    Bind(s.vertexShader, static_cast<VertexShader*>(nullptr));
}

}  // namespace d3d9impl
