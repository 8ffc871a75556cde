// Direct3D states in OpenGL's terms: blend factors and equations, compare functions, texture addresses and
// filters, texel and vertex attribute formats, primitive types and the attribute locations of
// fixed-function vertices. Values outside the subset get the default noted at each function.
#pragma once

#include "d3d9/d3d9.h"
#include "gl/gl_api.h"

namespace d3d9impl {

// Unknown factors blend with GL_ONE.
GLenum BlendFactor(DWORD blend);
// Source and destination factors of a pair; BOTHSRCALPHA and BOTHINVSRCALPHA set both from the source.
void BlendPair(DWORD src, DWORD dst, GLenum& s, GLenum& d);
// Unknown operations add.
GLenum BlendEquation(DWORD op);
// Unknown functions always pass.
GLenum CompareFunc(DWORD func);
// Unknown addresses wrap; MIRRORONCE clamps.
GLenum Address(DWORD address);
// Minification filter of a texture with `levels` mip levels: the mip filter counts only with more than one.
GLenum MinFilter(DWORD minFilter, DWORD mipFilter, DWORD levels);
GLenum MagFilter(DWORD magFilter);
// Unknown types draw triangle lists.
GLenum Primitive(D3DPRIMITIVETYPE type);

struct TexelFormat {
    GLenum internal, format, type;
    bool opaque;  // alpha reads 1
};
// false for a format without a GL texel format here.
bool TexelFormatOf(D3DFORMAT f, TexelFormat& t);
// false for a declaration type without a GL attribute format.
bool AttributeFormat(BYTE type, GLint& size, GLenum& glType, GLboolean& normalized);
// The attribute location of an element of a fixed-function vertex, or -1 when none reads it.
int FixedLocation(const D3DVERTEXELEMENT9& e);

}  // namespace d3d9impl
