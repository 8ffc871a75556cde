// What the HML tests share: a program-like folder with "Help" pictures and the image loader, the tokens
// of a view written as one line, and a text view painted on a surface.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DIBText.h"
#include "skin_fixture.h"
#include "win32/utf.h"

// A working folder holding "Help\" with a BMP (3 x 2) and PNGs, and "dlls" with the image loader.
class HelpFolder {
public:
    HelpFolder() {
        namespace fs = std::filesystem;
        fs::create_directories(tmp.path() / "Help");
        fs::copy_file(fs::path(AQUA_FIXTURES) / "dib" / "rgb24_3x2.bmp", tmp.path() / "Help" / "pic.bmp");
        fs::create_directory_symlink(fs::path(AQUA_PROGRAM_DIR) / "dlls", tmp.path() / "dlls");
        WritePng("fish.png", CodedPicture(7, 4, 2));
        WritePng("tall.png", CodedPicture(9, 4, 8));
    }
    void WritePng(const std::string& name, const skins::RgbaImage& image) {
        std::string error;
        EXPECT_TRUE(skins::WriteFileAtomically(tmp.path() / "Help" / name, skins::EncodePng(image), error)) << error;
    }
    std::filesystem::path Help() const { return tmp.path() / "Help"; }

    TempDir tmp;
    WorkingDirectory cwd{tmp.path()};
};

inline std::string Narrow(const WCHAR* text, int32_t length = -1) {
    if (!text) return "none";
    return win32::Utf16ToUtf8(length < 0 ? std::u16string(text) : std::u16string(text, size_t(length)));
}

// The view's tokens, blank-separated: words as their text, "_" a space, tags by name.
inline std::string DescribeTokens(const CDIBText& view) {
    static const char* const kNames[] = {"B",     "/B",  "H1", "/H1", "A",  "/A", "HREF", "NAME", "IMG",
                                         "TOPIC", "TAB", "BR", "P",   "/P", "_",  "W",    "SPARE"};
    std::string out;
    const PslCPtrList* list = view.GetTokens();
    if (!list) return "no list";
    for (CAifNode* node = list->GetHead(); node; list->GetNext(node)) {
        const auto* token = static_cast<const CHMLToken*>(list->GetAt(node));
        if (!out.empty()) out += ' ';
        switch (token->m_nType) {
            case HMLTOKEN_WORD: {
                const auto* word = static_cast<const CHMLTokenText*>(token);
                out += Narrow(word->m_pText, word->m_nLength);
                break;
            }
            case HMLTOKEN_LINK_TARGET: {
                const auto* a = static_cast<const CHMLTokenA*>(token);
                out += "HREF(" + Narrow(a->m_pszFirst) + "|" + Narrow(a->m_pszSecond) + ")";
                break;
            }
            case HMLTOKEN_ANCHOR_NAME:
                out += "NAME(" + Narrow(static_cast<const CHMLTokenA*>(token)->m_pszFirst) + ")";
                break;
            case HMLTOKEN_IMAGE: {
                const auto* img = static_cast<const CHMLTokenImg*>(token);
                out += "IMG(" + Narrow(img->m_pszPath) + " " + std::to_string(img->m_nWidth) + "x" +
                       std::to_string(img->m_nHeight) + " " + std::to_string(img->m_nPictureWidth) + "x" +
                       std::to_string(img->m_nPictureHeight) + ")";
                break;
            }
            default: out += (token->m_nType >= 0 && token->m_nType <= 16) ? kNames[token->m_nType] : "?";
        }
    }
    return out;
}

// The n-th node of the view's token list (0 first).
inline CAifNode* NodeAt(const CDIBText& view, int n) {
    CAifNode* node = view.GetTokens()->GetHead();
    while (node && n-- > 0) view.GetTokens()->GetNext(node);
    return node;
}
