// D3DXAssembleShader: exact vs_1_1 tokens for the documented encodings, and errors with line numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "d3dx9/d3dx9.h"

namespace {

struct Result {
    HRESULT hr = E_FAIL;
    std::vector<uint32_t> tokens;
    std::string errors;
};

Result Assemble(const std::string& text, DWORD flags = 0, const D3DXMACRO* defines = nullptr) {
    Result r;
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    r.hr = D3DXAssembleShader(text.data(), UINT(text.size()), defines, nullptr, flags, &code, &errors);
    if (code) {
        const auto* t = static_cast<const uint32_t*>(code->GetBufferPointer());
        r.tokens.assign(t, t + code->GetBufferSize() / 4);
        code->Release();
    }
    if (errors) {
        const char* e = static_cast<const char*>(errors->GetBufferPointer());
        EXPECT_EQ(e[errors->GetBufferSize() - 1], '\0');
        r.errors = e;
        errors->Release();
    }
    return r;
}

TEST(D3dxAssembleShader, MinimalShaderGivesTheDocumentedTokens) {
    Result r = Assemble("vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c4\n");
    ASSERT_EQ(r.hr, S_OK) << r.errors;
    const std::vector<uint32_t> expected = {
        0xFFFE0101,                                      // version
        0x0000001F, 0x80000000, 0x900F0000,              // dcl, usage position 0, v0 with mask xyzw
        0x00000014, 0xC00F0000, 0x90E40000, 0xA0E40004,  // m4x4 oPos, v0.xyzw, c4.xyzw
        0x0000FFFF,
    };
    EXPECT_EQ(r.tokens, expected);
    EXPECT_TRUE(r.errors.empty());
}

struct TokenCase {
    const char* text;
    uint32_t token;
};

// The prelude initialises everything the cases read; the case's token is the last one before oPos.
const char* kPrelude =
    "vs_1_1\n"
    "dcl_position v0\n"
    "mov a0.x, v0.x\n"
    "mov r3, v0\n";

uint32_t TokenOf(const std::string& line, size_t fromEnd) {
    Result r = Assemble(std::string(kPrelude) + line + "\nmov oPos, v0\n");
    EXPECT_EQ(r.hr, S_OK) << line << "\n" << r.errors;
    if (r.tokens.size() < fromEnd + 5) return 0;
    // ... <case tokens> | mov oPos, v0 (3 tokens) | end
    return r.tokens[r.tokens.size() - 5 - fromEnd];
}

TEST(D3dxAssembleShader, SourceSwizzlesModifiersAndRelativeAddressing) {
    const TokenCase cases[] = {
        {"mov r0, c3", 0xA0E40003},          {"mov r0, -c3.yzxw", 0xA1C90003},
        {"mov r0, c3.x", 0xA0000003},                                       // .x = .xxxx
        {"mov r0, c3.xy", 0xA0540003},                                      // .xy = .xyyy
        {"mov r0, c3.w", 0xA0FF0003},        {"mov r0, c3.a", 0xA0FF0003},  // rgba names
        {"mov r0, c3.zw", 0xA0FE0003},                                      // .zwww
        {"mov r0, r3.wzyx", 0x801B0003},     {"mov r0, -v0", 0x91E40000},
        {"mov r0, c[a0.x + 7]", 0xA0E42007}, {"mov r0, c[ 7 + a0.x ].y", 0xA0552007},
        {"mov r0, C[A0.X]", 0xA0E42000},
    };
    for (const TokenCase& c : cases) EXPECT_EQ(TokenOf(c.text, 0), c.token) << c.text;
}

TEST(D3dxAssembleShader, DestinationsAndWriteMasks) {
    const TokenCase cases[] = {
        {"mov r0.xz, v0", 0x80050000},  {"mov r11.w, v0", 0x8008000B},  {"mov oT2.xy, v0", 0xE0030002},
        {"mov oT7, v0", 0xE00F0007},    {"mov oD1, v0", 0xD00F0001},    {"mov oD0.a, v0", 0xD0080000},
        {"mov oFog, v0.w", 0xC0010001}, {"mov oPts.x, v0", 0xC0010002}, {"MOV OPOS.xyzw, V0", 0xC00F0000},
    };
    for (const TokenCase& c : cases) EXPECT_EQ(TokenOf(c.text, 1), c.token) << c.text;
    EXPECT_EQ(TokenOf("mov a0.x, v0.y", 1), 0xB0010000u);
}

struct OpcodeCase {
    const char* text;
    uint32_t opcode;
};

TEST(D3dxAssembleShader, EveryInstructionGetsItsOpcode) {
    const OpcodeCase cases[] = {
        {"nop", 0},
        {"mov r0, v0", 1},
        {"add r0, v0, c0", 2},
        {"sub r0, v0, c0", 3},
        {"mad r0, v0, c0, r3", 4},
        {"mul r0, v0, c0", 5},
        {"rcp r0, v0.x", 6},
        {"rsq r0, v0.y", 7},
        {"dp3 r0, v0, c0", 8},
        {"dp4 r0, v0, c0", 9},
        {"min r0, v0, c0", 10},
        {"max r0, v0, c0", 11},
        {"slt r0, v0, c0", 12},
        {"sge r0, v0, c0", 13},
        {"exp r0, v0.x", 14},
        {"log r0, v0.x", 15},
        {"lit r0, v0", 16},
        {"dst r0, v0, c0", 17},
        {"frc r0.xy, v0", 19},
        {"m4x4 r0, v0, c0", 20},
        {"m4x3 r0.xyz, v0, c0", 21},
        {"m3x4 r0, v0, c0", 22},
        {"m3x3 r0.xyz, v0, c0", 23},
        {"m3x2 r0.xy, v0, c0", 24},
        {"expp r0, v0.z", 78},
        {"logp r0, v0.w", 79},
    };
    for (const OpcodeCase& c : cases) {
        Result r = Assemble(std::string(kPrelude) + c.text + "\nmov oPos, v0\n");
        ASSERT_EQ(r.hr, S_OK) << c.text << "\n" << r.errors;
        // version, dcl (3), mov a0 (3), mov r3 (3), then the case's instruction token.
        ASSERT_GT(r.tokens.size(), 11u);
        EXPECT_EQ(r.tokens[10], c.opcode) << c.text;
    }
    // A scalar source without a swizzle reads x.
    EXPECT_EQ(TokenOf("rcp r0, v0", 0), 0x90000000u);
}

TEST(D3dxAssembleShader, DeclarationsAndDefinitions) {
    Result r = Assemble(
        "vs_1_1\n"
        "dcl_normal v3\n"
        "dcl_texcoord1 v14\n"
        "dcl_color v5.xyz\n"
        "dcl_blendweight v1\n"
        "dcl_positiont v2\n"
        "def c10, 1.0, -2.5, 0, 0.5\n"
        "mov oPos, c10\n");
    ASSERT_EQ(r.hr, S_OK) << r.errors;
    const std::vector<uint32_t> expected = {
        0xFFFE0101, 0x1F,       0x80000003, 0x900F0003,  // normal0 v3
        0x1F,       0x80010005, 0x900F000E,              // texcoord1 v14
        0x1F,       0x8000000A, 0x90070005,              // color0 v5.xyz
        0x1F,       0x80000001, 0x900F0001,              // blendweight0 v1
        0x1F,       0x80000009, 0x900F0002,              // positiont0 v2
        0x51,       0xA00F000A, 0x3F800000, 0xC0200000, 0x00000000,
        0x3F000000, 0x01,       0xC00F0000, 0xA0E4000A, 0x0000FFFF,
    };
    EXPECT_EQ(r.tokens, expected);
}

TEST(D3dxAssembleShader, CommentsSpellingsAndLayoutDoNotChangeTheTokens) {
    Result plain = Assemble("vs_1_1\ndcl_position v0\nmov r0, v0\nmov oPos, r0\n");
    ASSERT_EQ(plain.hr, S_OK) << plain.errors;
    const char* variants[] = {
        "vs.1.1\r\ndcl_position v0\r\nmov r0, v0\r\nmov oPos, r0",
        "; a comment\n  VS_1_1 // version\n\n\tdcl_position   v0 ; position\nMov R0 , V0\n/* a\nblock */ mov oPos, r0\n",
        "vs_1_1 /* inline */\ndcl_position v0\nmov r0, v0 // the copy\nmov oPos, r0 ; done",
    };
    for (const char* v : variants) {
        Result r = Assemble(v);
        EXPECT_EQ(r.hr, S_OK) << v << "\n" << r.errors;
        EXPECT_EQ(r.tokens, plain.tokens) << v;
    }
}

TEST(D3dxAssembleShader, MacrosLengthAndFlags) {
    const D3DXMACRO macros[] = {{"LIGHT_POS", "c30"}, {"SCALE", "c1.y"}, {nullptr, nullptr}};
    Result r = Assemble("vs_1_1\ndcl_position v0\nmul r0, v0, SCALE\nadd r0, r0, LIGHT_POS\nmov oPos, r0\n", 0, macros);
    ASSERT_EQ(r.hr, S_OK) << r.errors;
    EXPECT_EQ(r.tokens[7], 0xA0550001u);   // c1.yyyy
    EXPECT_EQ(r.tokens[11], 0xA0E4001Eu);  // c30

    // Only SrcDataLen characters are read.
    std::string text = "vs_1_1\ndcl_position v0\nmov oPos, v0\ngarbage that is never read";
    LPD3DXBUFFER code = nullptr;
    UINT len = UINT(text.find("garbage"));
    EXPECT_EQ(D3DXAssembleShader(text.c_str(), len, nullptr, nullptr, 0, &code, nullptr), S_OK);
    ASSERT_NE(code, nullptr);
    code->Release();

    // Validation can be skipped; the structural rules still hold.
    EXPECT_EQ(Assemble("vs_1_1\nmov oPos, r5\n", D3DXSHADER_SKIPVALIDATION).hr, S_OK);
    EXPECT_EQ(Assemble("vs_1_1\nmov oPos, r12\n", D3DXSHADER_SKIPVALIDATION).hr, D3DXERR_INVALIDDATA);
    EXPECT_EQ(Assemble("vs_1_1\ndcl_position v0\nmov oPos, v0\n", D3DXSHADER_DEBUG).hr, S_OK);
}

struct ErrorCase {
    const char* body;     // after "vs_1_1\ndcl_position v0\ndcl_normal v1\n" (lines 1-3)
    const char* message;  // expected in the error text, with the line
};

TEST(D3dxAssembleShader, ErrorsNameTheLine) {
    const ErrorCase cases[] = {
        {"foo r0, v0", "line 4: unknown instruction 'foo'"},
        {"mov r0, v0, v1", "line 4: mov takes 2 operands, not 3"},
        {"mov oPos, v0\nadd r0, c0, c1", "line 5: add reads more than one constant register"},
        {"add r0, v0, v1", "line 4: add reads more than one input register"},
        {"mov oPos, r5", "line 4: r5.x is read before it is written"},
        {"mov r1.x, v0\nmov oPos, r1", "line 5: r1.y is read before it is written"},
        {"dp3 r1.xyz, v0, c0\ndp4 oPos, r1, c0", "line 5: r1.w is read before it is written"},
        {"mov oPos, v2", "line 4: v2 is read without a dcl"},
        {"mov v0, c0", "line 4: v0 cannot be written"},
        {"mov c0, v0", "line 4: c0 cannot be written"},
        {"mov r12, v0", "line 4: r12 does not exist in vs_1_1"},
        {"mov oPos, c96", "line 4: c96 does not exist in vs_1_1"},
        {"mov oT8, v0", "line 4: oT8 does not exist in vs_1_1"},
        {"mov oD2, v0", "line 4: oD2 does not exist in vs_1_1"},
        {"mov r0.yx, v0", "line 4: bad write mask .yx"},
        {"mov r0.xx, v0", "line 4: bad write mask .xx"},
        {"mov r0, v0.q", "line 4: 'v0.q': a component list"},
        {"mov r0, v0.xyzwx", "line 4: 'v0.xyzwx': a component list"},
        {"mov -r0, v0", "line 4: a destination cannot be negated"},
        {"mov r0, oPos", "line 4: oPos cannot be read"},
        {"mov r0, a0.x", "line 4: a0 is read only as c[a0.x + n]"},
        {"mov r0, t0", "line 4: 't0': not a vs_1_1 register"},
        {"mov r0, c[a0.y + 1]", "line 4: 'c[a0.y+1]': relative addressing takes the form"},
        {"mov r0, c[a0.x + 2", "line 4: 'c[a0.x+2': ']' is missing"},
        {"rcp r0, v0.xy", "line 4: rcp reads one component"},
        {"m4x4 r0, v0, c0\nm4x4 r0, r0, c4", "line 5: the destination of m4x4 must differ from its first source"},
        {"m4x3 r0, v0, c0", "line 4: m4x3 needs the write mask .xyz"},
        {"m4x4 oPos, v0, c93", "line 4: m4x4 reads 4 registers from c93, past the last one"},
        {"m4x4 oPos, v0, -c4", "line 4: the matrix operand of m4x4 takes no swizzle or negation"},
        {"frc r0.x, v0", "line 4: frc takes the write mask .y or .xy"},
        {"mov a0.y, v0", "line 4: a0 has only the component x"},
        {"add a0.x, v0, c0", "line 4: only mov writes the address register"},
        {"mov oFog.y, v0", "line 4: oFog has only the component x"},
        {"mov oPos, c[a0.x + 5]", "line 4: a0.x is used before it is written"},
        {"mov oPos.xyz, v0", "line 4: oPos is not written in full"},
        {"mov oPos, v0\ndcl_texcoord v2", "line 5: declarations must come before the first instruction"},
        {"dcl_texcoord v0", "line 4: v0 is declared twice"},
        {"dcl_position v4", "line 4: dcl_position0 is declared twice"},
        {"dcl_weight v4", "line 4: unknown declaration usage 'dcl_weight'"},
        {"dcl_texcoord16 v4", "line 4: usage indices run from 0 to 15"},
        {"dcl_texcoord c4", "line 4: a vertex shader declares input registers v0..v15 only"},
        {"def c0, 1, 2, x, 4", "line 4: 'x' is not a number"},
        {"def c0, 1, 2, 3", "line 4: def takes a constant register and four values"},
        {"def c0, 1, 2, 3, 4\ndef c0, 1, 2, 3, 4", "line 5: c0 is defined twice"},
        {"def r0, 1, 2, 3, 4", "line 4: def defines a constant register"},
        {"#include \"other.vsh\"", "line 4: preprocessor directives are not supported"},
        {"mov r0, , v0", "line 4: an operand is missing"},
        {"vs_1_1", "line 4: the version appears twice"},
        {"/* never closed\nmov oPos, v0", "line 4: the comment that starts here is never closed"},
    };
    for (const ErrorCase& c : cases) {
        Result r = Assemble(std::string("vs_1_1\ndcl_position v0\ndcl_normal v1\n") + c.body + "\n");
        EXPECT_EQ(r.hr, D3DXERR_INVALIDDATA) << c.body;
        EXPECT_TRUE(r.tokens.empty()) << c.body;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.body << "\ngot: " << r.errors;
    }
}

TEST(D3dxAssembleShader, VersionAndArgumentErrors) {
    EXPECT_NE(Assemble("vs_2_0\nmov oPos, c0\n").errors.find("line 1: the shader must begin with the version vs_1_1"),
              std::string::npos);
    EXPECT_NE(Assemble("; only a comment\n").errors.find("the shader is empty"), std::string::npos);
    EXPECT_NE(Assemble("\n\nmov oPos, c0\n").errors.find("line 3: the shader must begin"), std::string::npos);

    // Several errors are all reported, one a line.
    Result r = Assemble("vs_1_1\ndcl_position v0\nfoo\nmov oPos, v0\nmov r99, v0\n");
    EXPECT_NE(r.errors.find("line 3: unknown instruction 'foo'\n"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("line 5: r99 does not exist"), std::string::npos) << r.errors;

    LPD3DXBUFFER code = reinterpret_cast<LPD3DXBUFFER>(1), errors = reinterpret_cast<LPD3DXBUFFER>(1);
    EXPECT_EQ(D3DXAssembleShader(nullptr, 0, nullptr, nullptr, 0, &code, &errors), D3DERR_INVALIDCALL);
    EXPECT_EQ(errors, nullptr);
    const char* text = "vs_1_1\nmov oPos, r0\n";
    EXPECT_EQ(D3DXAssembleShader(text, UINT(std::strlen(text)), nullptr, nullptr, 0, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    // Without an error buffer the failure is still reported, and the code pointer is cleared.
    EXPECT_EQ(D3DXAssembleShader(text, UINT(std::strlen(text)), nullptr, nullptr, 0, &code, nullptr),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(code, nullptr);
}

// Every prefix of a real shader either assembles or fails with a message; nothing is read past the
// given length (the sanitizer build checks that).
TEST(D3dxAssembleShader, EveryPrefixOfAShaderIsHandled) {
    const std::string text = std::string(kPrelude) +
                             "def c9, 1.5, -2, 3e2, 0\nmov r0, c[a0.x + 4].wzyx\nm4x4 oPos, r3, c4\n"
                             "/* block */ mad oT0.xy, -r0, c9.y, r3 ; tail\nmov oFog, r0.w // end\n";
    for (size_t n = 0; n <= text.size(); ++n) {
        std::unique_ptr<char[]> exact(new char[n]);  // exactly n characters, no terminator
        std::memcpy(exact.get(), text.data(), n);
        LPD3DXBUFFER code = nullptr, errors = nullptr;
        HRESULT hr = D3DXAssembleShader(exact.get(), UINT(n), nullptr, nullptr, 0, &code, &errors);
        if (SUCCEEDED(hr)) {
            EXPECT_NE(code, nullptr);
        } else {
            EXPECT_EQ(code, nullptr);
            ASSERT_NE(errors, nullptr) << n;
            EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find("line "),
                      std::string::npos);
        }
        if (code) code->Release();
        if (errors) errors->Release();
    }
}

}  // namespace
