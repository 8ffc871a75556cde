// D3DXAssembleShader for vs_1_1 text.
//
// Accepted text: the version line "vs_1_1" or "vs.1.1" first; comments from ";" or "//" to the end of
// a line and "/* ... */"; dcl_position, dcl_blendweight, dcl_blendindices, dcl_normal, dcl_psize,
// dcl_texcoord, dcl_tangent, dcl_binormal, dcl_color, dcl_fog, ... with an optional usage index
// (dcl_texcoord1 v7); def c#, f, f, f, f; the vs_1_1 instructions (nop mov add sub mad mul rcp rsq
// dp3 dp4 min max slt sge exp expp log logp lit dst frc m4x4 m4x3 m3x4 m3x3 m3x2; mov a0.x loads the
// address register, rounding to nearest); registers v# r# c# c[a0.x + n] a0.x oPos oD0 oD1 oT0..oT7
// oFog oPts; source negation and swizzles (".x" = ".xxxx", ".xy" = ".xyyy"); write masks in xyzw order.
// Mnemonics and register names are case-insensitive.
//
// Validation (skipped with D3DXSHADER_SKIPVALIDATION): at most one distinct constant register, one
// input register and three temporary registers read by an instruction; no temporary component or
// a0.x read before it is written; oPos written in full.
//
// Errors: D3DXERR_INVALIDDATA, with the messages ("line N: ...", one a line) in *ppErrorMsgs as a
// NUL-terminated string; D3DERR_INVALIDCALL for a null text or ppShader. #include and other
// preprocessor directives are not supported (reported as errors); pDefines replaces whole words.
#pragma once

#include "d3d9/d3d9errors.h"
#include "d3dx9/buffer.h"

#define D3DXSHADER_DEBUG (1 << 0)
#define D3DXSHADER_SKIPVALIDATION (1 << 1)
#define D3DXSHADER_SKIPOPTIMIZATION (1 << 2)

#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59u)

struct D3DXMACRO {
    LPCSTR Name;  // a null Name ends the array
    LPCSTR Definition;
};
typedef const D3DXMACRO* LPD3DXMACRO;
typedef const D3DXMACRO* CONST_LPD3DXMACRO;

struct ID3DXInclude;  // accepted for the signature; the assembler supports no #include
typedef ID3DXInclude* LPD3DXINCLUDE;

HRESULT D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                           DWORD Flags, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs);
