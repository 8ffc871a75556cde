// A device that forwards every call to another device, except that it refuses the n-th call of
// one chosen kind of creation, for the tests of failing device-object creation.
#pragma once

#include "d3d9/d3d9.h"

namespace tanktest {

class FailingDevice final : public IDirect3DDevice9 {
public:
    enum class Call { VertexBuffer, Declaration, Shader };
    static constexpr HRESULT kFailure = E_OUTOFMEMORY;

    // Refuses the call number `which` (0 = the first) of the given kind.
    FailingDevice(IDirect3DDevice9* inner, Call kind, int which) : m_pInner(inner), m_Kind(kind), m_nLeft(which) {}

    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT TestCooperativeLevel() override { return m_pInner->TestCooperativeLevel(); }
    HRESULT GetDirect3D(IDirect3D9** ppD3D9) override { return m_pInner->GetDirect3D(ppD3D9); }
    HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override { return m_pInner->GetDeviceCaps(pCaps); }
    HRESULT GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override {
        return m_pInner->GetDisplayMode(iSwapChain, pMode);
    }
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override {
        return m_pInner->GetCreationParameters(pParameters);
    }
    HRESULT SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override {
        return m_pInner->SetCursorProperties(XHotSpot, YHotSpot, pCursorBitmap);
    }
    void SetCursorPosition(int X, int Y, DWORD Flags) override { m_pInner->SetCursorPosition(X, Y, Flags); }
    BOOL ShowCursor(BOOL bShow) override { return m_pInner->ShowCursor(bShow); }
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override {
        return m_pInner->Reset(pPresentationParameters);
    }
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const RGNDATA* pDirtyRegion) override {
        return m_pInner->Present(pSourceRect, pDestRect, hDestWindowOverride, pDirtyRegion);
    }
    HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface9** ppBackBuffer) override {
        return m_pInner->GetBackBuffer(iSwapChain, iBackBuffer, Type, ppBackBuffer);
    }
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override {
        return m_pInner->CreateTexture(Width, Height, Levels, Usage, Format, Pool, ppTexture, pSharedHandle);
    }
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override {
        if (Fails(Call::VertexBuffer)) return kFailure;
        return m_pInner->CreateVertexBuffer(Length, Usage, FVF, Pool, ppVertexBuffer, pSharedHandle);
    }
    HRESULT UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture) override {
        return m_pInner->UpdateTexture(pSourceTexture, pDestinationTexture);
    }
    HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override {
        return m_pInner->GetFrontBufferData(iSwapChain, pDestSurface);
    }
    HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                        IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override {
        return m_pInner->CreateOffscreenPlainSurface(Width, Height, Format, Pool, ppSurface, pSharedHandle);
    }
    HRESULT BeginScene() override { return m_pInner->BeginScene(); }
    HRESULT EndScene() override { return m_pInner->EndScene(); }
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override {
        return m_pInner->Clear(Count, pRects, Flags, Color, Z, Stencil);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override {
        return m_pInner->SetTransform(State, pMatrix);
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override {
        return m_pInner->GetTransform(State, pMatrix);
    }
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override { return m_pInner->SetViewport(pViewport); }
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override { return m_pInner->GetViewport(pViewport); }
    HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override { return m_pInner->SetMaterial(pMaterial); }
    HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override { return m_pInner->GetMaterial(pMaterial); }
    HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override { return m_pInner->SetLight(Index, pLight); }
    HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) override { return m_pInner->GetLight(Index, pLight); }
    HRESULT LightEnable(DWORD Index, BOOL Enable) override { return m_pInner->LightEnable(Index, Enable); }
    HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override { return m_pInner->GetLightEnable(Index, pEnable); }
    HRESULT SetClipPlane(DWORD Index, const float* pPlane) override { return m_pInner->SetClipPlane(Index, pPlane); }
    HRESULT GetClipPlane(DWORD Index, float* pPlane) override { return m_pInner->GetClipPlane(Index, pPlane); }
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override {
        return m_pInner->SetRenderState(State, Value);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override {
        return m_pInner->GetRenderState(State, pValue);
    }
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override {
        return m_pInner->CreateStateBlock(Type, ppSB);
    }
    HRESULT BeginStateBlock() override { return m_pInner->BeginStateBlock(); }
    HRESULT EndStateBlock(IDirect3DStateBlock9** ppSB) override { return m_pInner->EndStateBlock(ppSB); }
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override {
        return m_pInner->GetTexture(Stage, ppTexture);
    }
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override {
        return m_pInner->SetTexture(Stage, pTexture);
    }
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override {
        return m_pInner->GetTextureStageState(Stage, Type, pValue);
    }
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override {
        return m_pInner->SetTextureStageState(Stage, Type, Value);
    }
    HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override {
        return m_pInner->GetSamplerState(Sampler, Type, pValue);
    }
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override {
        return m_pInner->SetSamplerState(Sampler, Type, Value);
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override {
        return m_pInner->DrawPrimitive(PrimitiveType, StartVertex, PrimitiveCount);
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override {
        return m_pInner->DrawPrimitiveUP(PrimitiveType, PrimitiveCount, pVertexStreamZeroData, VertexStreamZeroStride);
    }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                    IDirect3DVertexDeclaration9** ppDecl) override {
        if (Fails(Call::Declaration)) return kFailure;
        return m_pInner->CreateVertexDeclaration(pVertexElements, ppDecl);
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override {
        return m_pInner->SetVertexDeclaration(pDecl);
    }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override {
        return m_pInner->GetVertexDeclaration(ppDecl);
    }
    HRESULT SetFVF(DWORD FVF) override { return m_pInner->SetFVF(FVF); }
    HRESULT GetFVF(DWORD* pFVF) override { return m_pInner->GetFVF(pFVF); }
    HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) override {
        if (Fails(Call::Shader)) return kFailure;
        return m_pInner->CreateVertexShader(pFunction, ppShader);
    }
    HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override { return m_pInner->SetVertexShader(pShader); }
    HRESULT GetVertexShader(IDirect3DVertexShader9** ppShader) override { return m_pInner->GetVertexShader(ppShader); }
    HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override {
        return m_pInner->SetVertexShaderConstantF(StartRegister, pConstantData, Vector4fCount);
    }
    HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override {
        return m_pInner->GetVertexShaderConstantF(StartRegister, pConstantData, Vector4fCount);
    }
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                            UINT Stride) override {
        return m_pInner->SetStreamSource(StreamNumber, pStreamData, OffsetInBytes, Stride);
    }
    HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                            UINT* pStride) override {
        return m_pInner->GetStreamSource(StreamNumber, ppStreamData, pOffsetInBytes, pStride);
    }
    HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override {
        return m_pInner->CreateQuery(Type, ppQuery);
    }

private:
    bool Fails(Call kind) { return kind == m_Kind && m_nLeft-- == 0; }
    IDirect3DDevice9* m_pInner;
    Call m_Kind;
    int m_nLeft;
};

}  // namespace tanktest
