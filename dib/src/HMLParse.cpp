// The HML tokenizer of the text view: normalisation, the tag table, words, spaces and attributes.
#include <cstring>
#include <new>

#include "DIBText.h"
#include "PNGFileManager.h"

namespace {

enum ETagCode : int32_t {
    TAG_NONE = 0,
    TAG_WORD = 1,
    TAG_SPACE = 2,
    TAG_CLOSE = 3,
    TAG_RELOAD = 4,
    TAG_LT = 5,
    TAG_GT = 6,
    TAG_HTML = 7,
    TAG_HTML_END = 8,
    TAG_BOLD = 9,
    TAG_BOLD_END = 10,
    TAG_H1 = 11,
    TAG_H1_END = 12,
    TAG_BR = 13,
    TAG_P = 14,
    TAG_P_END = 15,
    TAG_A = 16,
    TAG_A_ATTRS = 17,
    TAG_A_END = 18,
    TAG_HREF = 19,
    TAG_NAME = 20,
    TAG_ANCHOR_CLOSE = 21,
    TAG_IMG = 22,
    TAG_SRC = 23,
    TAG_ALT = 24,
    TAG_WIDTH = 25,
    TAG_HEIGHT = 26,
    TAG_IMAGE_CLOSE = 27,
    TAG_TOPIC_BREAK = 28,
    TAG_TAB = 29,
};

struct TagEntry {
    int32_t code;
    const WCHAR* text;
    int32_t length;
};

const TagEntry kTags[] = {
    {TAG_CLOSE, u">", 1},        {TAG_RELOAD, u"<RELOAD>", 8},
    {TAG_LT, u"&lt", 3},         {TAG_GT, u"&gt", 3},
    {TAG_HTML, u"<HTML>", 6},    {TAG_HTML_END, u"</HTML>", 7},
    {TAG_BOLD, u"<B>", 3},       {TAG_BOLD_END, u"</B>", 4},
    {TAG_H1, u"<H1>", 4},        {TAG_H1_END, u"</H1>", 5},
    {TAG_P, u"<P>", 3},          {TAG_P_END, u"</P>", 4},
    {TAG_BR, u"<BR>", 4},        {TAG_A, u"<A>", 3},
    {TAG_A_ATTRS, u"<A ", 3},    {TAG_A_END, u"</A>", 4},
    {TAG_HREF, u"HREF=", 5},     {TAG_NAME, u"NAME=", 5},
    {TAG_IMG, u"<IMG", 4},       {TAG_SRC, u"SRC=", 4},
    {TAG_ALT, u"ALT=", 4},       {TAG_WIDTH, u"WIDTH=", 6},
    {TAG_HEIGHT, u"HEIGHT=", 7}, {TAG_TOPIC_BREAK, u"<hr><!-- *****Topic Break**** -->", 33},
    {TAG_TAB, u"<tab>", 5},
};

WCHAR UpperAscii(WCHAR c) { return (c >= u'a' && c <= u'z') ? WCHAR(c - 32) : c; }

// Token type of the tags that make a plain token.
int32_t TokenTypeOfTag(int32_t code) {
    switch (code) {
        case TAG_SPACE: return HMLTOKEN_SPACE;
        case TAG_BOLD: return HMLTOKEN_BOLD_ON;
        case TAG_BOLD_END: return HMLTOKEN_BOLD_OFF;
        case TAG_H1: return HMLTOKEN_HEADING_ON;
        case TAG_H1_END: return HMLTOKEN_HEADING_OFF;
        case TAG_BR: return HMLTOKEN_LINE_BREAK;
        case TAG_P: return HMLTOKEN_PARAGRAPH;
        case TAG_P_END: return HMLTOKEN_PARAGRAPH_END;
        case TAG_A_END: return HMLTOKEN_ANCHOR_CLOSE;
        case TAG_TOPIC_BREAK: return HMLTOKEN_TOPIC_BREAK;
        case TAG_TAB: return HMLTOKEN_TAB;
        default: return -1;
    }
}

bool IsWordGlue(WCHAR c) {
    return c == u',' || c == u'.' || c == u';' || c == u'!' || c == u':' || c == u'?' || c == 0x3002;
}

// A new[] copy of count characters, or null when count is 0.
WCHAR* CopyRange(const WCHAR* text, int32_t count) {
    if (count <= 0) return nullptr;
    WCHAR* copy = new (std::nothrow) WCHAR[count + 1];
    if (!copy) return nullptr;
    std::memcpy(copy, text, sizeof(WCHAR) * count);
    copy[count] = 0;
    return copy;
}

}  // namespace

int32_t CDIBText::MatchTag(const WCHAR* text, int32_t length, int32_t pos, int32_t* tagLength) {
    if (!text || pos < 0 || pos >= length) return TAG_NONE;
    for (const TagEntry& tag : kTags) {
        if (pos + tag.length > length) continue;
        int32_t i = 0;
        while (i < tag.length && UpperAscii(text[pos + i]) == UpperAscii(tag.text[i])) ++i;
        if (i == tag.length) {
            if (tagLength) *tagLength = tag.length;
            return tag.code;
        }
    }
    return TAG_NONE;
}

bool CDIBText::ReadQuotedValue(const WCHAR* text, int32_t length, int32_t* pos, int32_t* start, int32_t* count) {
    int32_t p = *pos;
    while (p < length && text[p] == u' ') ++p;
    if (p >= length || text[p] != u'"') {
        *pos = p;
        return false;
    }
    ++p;
    *start = p;
    while (p < length && text[p] != u'"') ++p;
    *count = p - *start;
    if (p < length) ++p;  // the closing quote
    while (p < length && text[p] == u' ') ++p;
    *pos = p;
    return true;
}

bool CDIBText::ReadLinkTarget(const WCHAR* text, int32_t length, int32_t* pos, WCHAR** anchor, WCHAR** page) {
    *anchor = *page = nullptr;
    int32_t start = 0, count = 0;
    if (!ReadQuotedValue(text, length, pos, &start, &count)) return false;
    int32_t hash = -1;
    for (int32_t i = 0; i < count; ++i)
        if (text[start + i] == u'#') {
            hash = i;
            break;
        }
    if (hash < 0) return false;
    *page = CopyRange(text + start, hash);
    *anchor = CopyRange(text + start + hash + 1, count - hash - 1);
    return true;
}

WCHAR* CDIBText::ReadAnchorName(const WCHAR* text, int32_t length, int32_t* pos) {
    int32_t start = 0, count = 0;
    if (!ReadQuotedValue(text, length, pos, &start, &count)) return nullptr;
    return CopyRange(text + start, count);
}

int32_t CDIBText::ReadImageSize(const WCHAR* text, int32_t length, int32_t* pos) {
    int32_t start = 0, count = 0;
    if (!ReadQuotedValue(text, length, pos, &start, &count)) return -1;
    if (count <= 0 || count > 30) return -1;
    WCHAR value[31] = {};
    std::memcpy(value, text + start, sizeof(WCHAR) * count);
    const int32_t number = _wtoi(value);
    return number < 1 ? -1 : number;
}

bool CDIBText::ReadImageSource(const WCHAR* text, int32_t length, int32_t* pos, CHMLTokenImg* image) {
    int32_t start = 0, count = 0;
    if (!ReadQuotedValue(text, length, pos, &start, &count)) return false;
    // A second source replaces the first.
    image->FreePicture();
    if (count < 5) return false;
    WCHAR ending[5] = {};
    for (int32_t i = 0; i < 4; ++i) ending[i] = UpperAscii(text[start + count - 4 + i]);
    int32_t kind = HMLIMAGE_NONE;
    if (std::memcmp(ending, u".BMP", 8) == 0)
        kind = HMLIMAGE_BMP;
    else if (std::memcmp(ending, u".PNG", 8) == 0)
        kind = HMLIMAGE_PNG;
    else if (std::memcmp(ending, u".AVI", 8) == 0)
        kind = HMLIMAGE_AVI;
    else
        return false;

    const int32_t prefix = 5;  // "Help\\"
    image->m_pszPath = new (std::nothrow) WCHAR[prefix + count + 1];
    if (!image->m_pszPath) return false;
    std::memcpy(image->m_pszPath, u"Help\\", sizeof(WCHAR) * prefix);
    std::memcpy(image->m_pszPath + prefix, text + start, sizeof(WCHAR) * count);
    image->m_pszPath[prefix + count] = 0;

    if (kind == HMLIMAGE_BMP) {
        HBITMAP bitmap = nullptr;
        HPALETTE palette = nullptr;
        if (LoadBitmapFromBMPFile(nullptr, image->m_pszPath, &bitmap, &palette, false) && bitmap) {
            BITMAP bm{};
            if (GetObject(bitmap, sizeof(bm), &bm) == (int)sizeof(bm)) {
                image->m_hBitmap = bitmap;
                image->m_hPalette = palette;
                image->m_nPictureWidth = bm.bmWidth;
                image->m_nPictureHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
            } else {
                DeleteObject(bitmap);
                if (palette) DeleteObject(palette);
            }
        }
    } else if (kind == HMLIMAGE_PNG) {
        CPNGFileManager manager;
        PNGImageRecord record{};
        if (manager.Init(u"dlls") && manager.Load(image->m_pszPath, &record, 0) && record.bitmap) {
            image->m_hBitmap = record.bitmap;
            image->m_nPictureWidth = int32_t(record.width);
            image->m_nPictureHeight = int32_t(record.height);
        }
    }
    if (!image->m_hBitmap) {
        image->FreePicture();
        return false;
    }
    image->m_nKind = kind;
    return true;
}

void CDIBText::ReleaseTokens(bool final) {
    if (m_pSpareTokens) {
        while (m_pSpareTokens->GetHead()) delete static_cast<CHMLToken*>(m_pSpareTokens->RemoveHead());
        if (final) {
            delete m_pSpareTokens;
            m_pSpareTokens = nullptr;
        }
    }
    if (m_pTokens) {
        while (CAifNode* node = m_pTokens->GetHead()) {
            auto* token = static_cast<CHMLToken*>(m_pTokens->TakeAt(node));
            m_pTokens->RemoveAt(node, true);
            if (token && token->m_nType == HMLTOKEN_WORD && !final && m_pSpareTokens) {
                auto* word = static_cast<CHMLTokenText*>(token);
                word->m_nType = HMLTOKEN_SPARE;
                word->m_pText = nullptr;
                word->m_nLength = 0;
                if (!m_pSpareTokens->AddTail(word, true)) delete word;
            } else {
                delete token;
            }
        }
        delete m_pTokens;
        m_pTokens = nullptr;
    }
    m_pFirstImage = nullptr;
    m_pTopicStart = nullptr;
    m_pFirstShown = nullptr;
}

void CDIBText::NormalisePage(const WCHAR* text) {
    const int32_t length = lstrlenW(text);
    delete[] m_pszPage;
    m_pszPage = new (std::nothrow) WCHAR[length + 1];
    m_nPageLength = 0;
    if (!m_pszPage) return;
    bool blank = false;
    for (int32_t i = 0; i < length; ++i) {
        WCHAR c = text[i];
        if (c == 0x93 || c == 0x94) c = u'"';
        if (c < 0x21) {
            blank = true;
            continue;
        }
        if (blank) m_pszPage[m_nPageLength++] = u' ';
        blank = false;
        m_pszPage[m_nPageLength++] = c;
    }
    m_pszPage[m_nPageLength] = 0;
}

void CDIBText::AddToken(CHMLToken* token) {
    if (!token) return;
    if (!m_pTokens->AddTail(token, true)) delete token;
}

void CDIBText::Parse() {
    EnsureScrollBar();
    if (CDIBControl* bar = BarControl()) bar->SetValue(0);
    m_bRangeDirty = true;
    OutputDebugStringW(u"Parse: Enter\n");

    NormalisePage(m_pszText);

    if (m_pTokens) {
        OutputDebugStringW(u"Parse: Destroy Previous Tokens\n");
        ReleaseTokens(false);
    }
    m_pTokens = new (std::nothrow) PslCPtrList;
    if (!m_pSpareTokens) m_pSpareTokens = new (std::nothrow) PslCPtrList;
    if (!m_pTokens || !m_pSpareTokens) return;
    OutputDebugStringW(u"Parse: Start Tokenize\n");
    Tokenize();
    OutputDebugStringW(u"Parse: End replace NULL's\n");
    OutputDebugStringW(u"Parse: Done\n");
}

void CDIBText::Tokenize() {
    const WCHAR* text = m_pszPage;
    const int32_t length = m_nPageLength;
    if (!text) return;
    int32_t p = 0, n = 0;
    int32_t previous = TAG_WORD;
    bool inAnchor = false, inImage = false;
    CHMLTokenImg* open = nullptr;
    CHMLTokenImg* lastImage = nullptr;

    while (p + n < length) {
        p += n;
        n = 0;
        int32_t code = TAG_WORD;
        while (p + n < length) {
            if (n == 0 && text[p] == u' ') {
                ++p;
                if (previous == TAG_WORD || previous == TAG_BOLD || previous == TAG_BOLD_END) {
                    code = TAG_SPACE;
                    break;
                }
                continue;
            }
            int32_t tagLength = 0;
            const int32_t tag = MatchTag(text, length, p + n, &tagLength);
            if (tag != TAG_NONE) {
                if (n == 0) {
                    code = tag;
                    p += tagLength;
                }
                break;
            }
            if (text[p + n] == u' ') break;
            if (text[p + n] > 1000) {
                ++n;
                if (p + n < length && IsWordGlue(text[p + n])) continue;
                break;
            }
            ++n;
        }

        if (code == TAG_CLOSE) {
            if (inAnchor)
                code = TAG_ANCHOR_CLOSE;
            else if (inImage)
                code = TAG_IMAGE_CLOSE;
        }

        switch (code) {
            case TAG_WORD: {
                if (n <= 0) break;
                CHMLTokenText* word = nullptr;
                if (m_pSpareTokens->GetHead()) word = static_cast<CHMLTokenText*>(m_pSpareTokens->RemoveHead());
                if (word) {
                    word->m_nType = HMLTOKEN_WORD;
                    word->m_pText = text + p;
                    word->m_nLength = n;
                } else {
                    word = new (std::nothrow) CHMLTokenText(text + p, n);
                }
                AddToken(word);
                break;
            }
            case TAG_SPACE:
            case TAG_BOLD:
            case TAG_BOLD_END:
            case TAG_H1:
            case TAG_H1_END:
            case TAG_BR:
            case TAG_P:
            case TAG_P_END:
            case TAG_A_END:
            case TAG_TOPIC_BREAK:
            case TAG_TAB: AddToken(new (std::nothrow) CHMLToken(TokenTypeOfTag(code))); break;
            case TAG_A:
            case TAG_A_ATTRS:
                AddToken(new (std::nothrow) CHMLToken(HMLTOKEN_ANCHOR_OPEN));
                inAnchor = true;
                break;
            case TAG_HREF: {
                WCHAR* anchor = nullptr;
                WCHAR* page = nullptr;
                if (ReadLinkTarget(text, length, &p, &anchor, &page)) {
                    auto* link = new (std::nothrow) CHMLTokenA(HMLTOKEN_LINK_TARGET, anchor, page);
                    if (!link) {
                        delete[] anchor;
                        delete[] page;
                    }
                    AddToken(link);
                }
                break;
            }
            case TAG_NAME: {
                WCHAR* name = ReadAnchorName(text, length, &p);
                auto* token = new (std::nothrow) CHMLTokenA(HMLTOKEN_ANCHOR_NAME, name, nullptr);
                if (!token) delete[] name;
                AddToken(token);
                break;
            }
            case TAG_ANCHOR_CLOSE: inAnchor = false; break;
            case TAG_IMG:
                inImage = true;
                delete open;  // an image tag left open before this one
                open = new (std::nothrow) CHMLTokenImg;
                break;
            case TAG_SRC:
                if (open) {
                    ReadImageSource(text, length, &p, open);
                } else {
                    delete[] ReadAnchorName(text, length, &p);
                }
                break;
            case TAG_ALT: delete[] ReadAnchorName(text, length, &p); break;
            case TAG_WIDTH:
            case TAG_HEIGHT: {
                const int32_t size = ReadImageSize(text, length, &p);
                if (open) (code == TAG_WIDTH ? open->m_nWidth : open->m_nHeight) = size;
                break;
            }
            case TAG_IMAGE_CLOSE:
                inImage = false;
                if (open && open->m_pszPath) {
                    if (m_pTokens->AddTail(open, true)) {
                        if (!m_pFirstImage)
                            m_pFirstImage = open;
                        else if (lastImage)
                            lastImage->m_pNextImage = open;
                        lastImage = open;
                    } else {
                        delete open;
                    }
                } else {
                    delete open;
                }
                open = nullptr;
                break;
            case TAG_RELOAD: m_bReload = true; break;
            default: break;
        }
        previous = code;
    }
    // A page that ends inside an image tag.
    delete open;
}
