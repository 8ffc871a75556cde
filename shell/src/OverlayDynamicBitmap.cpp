// The tiles of one overlay image: creation, partial upload and drawing.
#include <algorithm>
#include <cstring>

#include "BitmapControl.h"

namespace {

constexpr int32_t kMinTileSize = 32;
constexpr int32_t kMaxTileSize = 1024;
constexpr DWORD kTileClearColour = 0x800000FF;
constexpr DWORD kOverlayFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct OverlayVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
static_assert(sizeof(OverlayVertex) == 28, "overlay vertex layout");
static_assert(kOverlayFvf == 0x144, "overlay vertex format");

template <typename T>
void ReleaseAndClear(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The power of two from 32 that covers size, capped at 1024 and at the device's limit.
int32_t TileSize(int32_t size, DWORD deviceLimit) {
    int32_t tile = kMinTileSize;
    while (size > tile && tile < kMaxTileSize) tile *= 2;
    if (deviceLimit > 0 && DWORD(tile) > deviceLimit) tile = int32_t(deviceLimit);
    return tile;
}

int32_t TileCount(int32_t size, int32_t tile) {
    if (size <= tile) return 1;
    return int32_t((int64_t(size) + tile - 1) / tile);
}

bool Intersect(RECT& out, const RECT& a, const RECT& b) {
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    return out.left < out.right && out.top < out.bottom;
}

}  // namespace

CD3DDynamicBitmap::~CD3DDynamicBitmap() { Release(); }

IDirect3DTexture9* CD3DDynamicBitmap::DisplayTexture(int32_t index) const {
    return index >= 0 && size_t(index) < m_DisplayTextures.size() ? m_DisplayTextures[size_t(index)] : nullptr;
}

IDirect3DTexture9* CD3DDynamicBitmap::StagingTexture(int32_t index) const {
    return index >= 0 && size_t(index) < m_StagingTextures.size() ? m_StagingTextures[size_t(index)] : nullptr;
}

void CD3DDynamicBitmap::Release() {
    for (IDirect3DTexture9*& texture : m_DisplayTextures) ReleaseAndClear(texture);
    ReleaseAndClear(m_pVertexBuffer);
    for (IDirect3DTexture9*& texture : m_StagingTextures) ReleaseAndClear(texture);
    m_DisplayTextures.clear();
    m_StagingTextures.clear();
}

void CD3DDynamicBitmap::Create(int32_t width, int32_t height, IDirect3DDevice9* device) {
    Release();
    m_pDevice = device;
    D3DCAPS9 caps{};
    if (!device || FAILED(device->GetDeviceCaps(&caps))) caps = D3DCAPS9{};
    m_nTileWidth = TileSize(width, caps.MaxTextureWidth);
    m_nTileHeight = TileSize(height, caps.MaxTextureHeight);
    m_nColumns = TileCount(width, m_nTileWidth);
    m_nRows = TileCount(height, m_nTileHeight);
    m_nCoveredWidth = m_nColumns * m_nTileWidth;
    m_nCoveredHeight = m_nRows * m_nTileHeight;
    const size_t tiles = size_t(m_nColumns) * size_t(m_nRows);
    m_DisplayTextures.assign(tiles, nullptr);
    m_StagingTextures.assign(tiles, nullptr);
    if (!device) return;

    bool failed = false;
    for (int32_t row = 0; row < m_nRows; ++row) {
        for (int32_t column = 0; column < m_nColumns; ++column) {
            const size_t i = size_t(row) * size_t(m_nColumns) + size_t(column);
            HRESULT hr = device->CreateTexture(UINT(m_nTileWidth), UINT(m_nTileHeight), 1, 0, D3DFMT_A8R8G8B8,
                                               D3DPOOL_DEFAULT, &m_DisplayTextures[i], nullptr);
            if (SUCCEEDED(hr) && !m_StagingTextures[i])
                hr = device->CreateTexture(UINT(m_nTileWidth), UINT(m_nTileHeight), 1, 0, D3DFMT_A8R8G8B8,
                                           D3DPOOL_SYSTEMMEM, &m_StagingTextures[i], nullptr);
            if (FAILED(hr)) {
                failed = true;
                break;
            }
        }
    }
    if (failed) return;

    if (FAILED(device->CreateVertexBuffer(4 * sizeof(OverlayVertex), D3DUSAGE_WRITEONLY, kOverlayFvf, D3DPOOL_MANAGED,
                                          &m_pVertexBuffer, nullptr))) {
        m_pVertexBuffer = nullptr;
        return;
    }
    void* data = nullptr;
    if (SUCCEEDED(m_pVertexBuffer->Lock(0, 0, &data, 0))) {
        auto* v = static_cast<OverlayVertex*>(data);
        const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
        for (int k = 0; k < 4; ++k) {
            v[k] = OverlayVertex{};
            v[k].u = uv[k][0];
            v[k].v = uv[k][1];
        }
        m_pVertexBuffer->Unlock();
    }
    ClearTiles();
}

void CD3DDynamicBitmap::ClearTiles() {
    for (size_t i = 0; i < m_DisplayTextures.size(); ++i) {
        IDirect3DTexture9* display = m_DisplayTextures[i];
        IDirect3DTexture9* staging = m_StagingTextures[i];
        if (!display || !staging) continue;
        D3DLOCKED_RECT locked;
        if (FAILED(staging->LockRect(0, &locked, nullptr, 0))) continue;
        for (int32_t y = 0; y < m_nTileHeight; ++y) {
            uint8_t* line = static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
            auto* row = reinterpret_cast<DWORD*>(line);
            std::fill(row, row + m_nTileWidth, kTileClearColour);
        }
        staging->UnlockRect(0);
        staging->AddDirtyRect(nullptr);
        m_pDevice->UpdateTexture(staging, display);
    }
}

void CD3DDynamicBitmap::Upload(const uint8_t* bits, int32_t width, int32_t height, const RECT* rect, bool useAlpha) {
    if (!bits || !m_pDevice || width <= 0 || height <= 0) return;
    const RECT region = rect ? *rect : RECT{0, 0, width, height};
    const size_t sourcePitch = size_t(width) * 4;
    for (int32_t row = 0; row < m_nRows && int64_t(row) * m_nTileHeight < height; ++row) {
        for (int32_t column = 0; column < m_nColumns && int64_t(column) * m_nTileWidth < width; ++column) {
            const LONG left = column * m_nTileWidth, top = row * m_nTileHeight;
            const RECT tile = {left, top, std::min<LONG>(left + m_nTileWidth, width),
                               std::min<LONG>(top + m_nTileHeight, height)};
            RECT part;
            const size_t i = size_t(row) * size_t(m_nColumns) + size_t(column);
            IDirect3DTexture9* display = m_DisplayTextures[i];
            IDirect3DTexture9* staging = m_StagingTextures[i];
            if (!Intersect(part, tile, region) || !display || !staging) continue;
            D3DLOCKED_RECT locked;
            if (FAILED(staging->LockRect(0, &locked, nullptr, D3DLOCK_NO_DIRTY_UPDATE))) continue;
            for (LONG y = part.top; y < part.bottom; ++y) {
                const uint8_t* src = bits + size_t(y) * sourcePitch + size_t(part.left) * 4;
                uint8_t* dst = static_cast<uint8_t*>(locked.pBits) + size_t(y - top) * size_t(locked.Pitch) +
                               size_t(part.left - left) * 4;
                for (LONG x = part.left; x < part.right; ++x, src += 4, dst += 4) {
                    dst[0] = src[0];
                    dst[1] = src[1];
                    dst[2] = src[2];
                    dst[3] = useAlpha && src[3] != 0 ? src[3] : 0xFF;
                }
            }
            staging->UnlockRect(0);
            const RECT dirty = {part.left - left, part.top - top, part.right - left, part.bottom - top};
            staging->AddDirtyRect(&dirty);
            m_pDevice->UpdateTexture(staging, display);
        }
    }
}

void CD3DDynamicBitmap::Draw(int32_t x, int32_t y, int32_t width, int32_t height, float scaleX, float scaleY,
                             uint8_t alpha) {
    if (!m_pDevice || !m_pVertexBuffer || height < 1) return;
    const int32_t stepX = int32_t(float(m_nTileWidth) * scaleX);
    const int32_t stepY = int32_t(float(m_nTileHeight) * scaleY);
    for (int32_t row = 0; row < m_nRows && int64_t(row) * m_nTileHeight < height; ++row) {
        const int32_t rowHeight = std::min(m_nTileHeight, height - row * m_nTileHeight);
        for (int32_t column = 0; column < m_nColumns && int64_t(column) * m_nTileWidth < width; ++column) {
            IDirect3DTexture9* display = m_DisplayTextures[size_t(row) * size_t(m_nColumns) + size_t(column)];
            if (!display) continue;
            const int32_t tileWidth = std::min(m_nTileWidth, width - column * m_nTileWidth);
            m_pDevice->SetTexture(0, display);
            DrawTile(float(x + column * stepX), float(y + row * stepY), tileWidth, rowHeight, scaleX, scaleY, alpha);
        }
    }
}

void CD3DDynamicBitmap::DrawTile(float x, float y, int32_t width, int32_t height, float scaleX, float scaleY,
                                 uint8_t alpha) {
    const float left = x - 0.5f, top = y - 0.5f;
    const float right = left + float(width) * scaleX, bottom = top + float(height) * scaleY;
    const float u = float(width) / float(m_nTileWidth), v = float(height) / float(m_nTileHeight);
    const D3DCOLOR diffuse = (DWORD(alpha) << 24) | 0xFFFFFF;
    void* data = nullptr;
    if (FAILED(m_pVertexBuffer->Lock(0, 0, &data, 0))) return;
    auto* vertices = static_cast<OverlayVertex*>(data);
    vertices[0] = {left, bottom, 0.0f, 1.0f, diffuse, 0.0f, v};
    vertices[1] = {left, top, 0.0f, 1.0f, diffuse, 0.0f, 0.0f};
    vertices[2] = {right, bottom, 0.0f, 1.0f, diffuse, u, v};
    vertices[3] = {right, top, 0.0f, 1.0f, diffuse, u, 0.0f};
    m_pVertexBuffer->Unlock();
    m_pDevice->SetFVF(kOverlayFvf);
    m_pDevice->SetStreamSource(0, m_pVertexBuffer, 0, sizeof(OverlayVertex));
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}
