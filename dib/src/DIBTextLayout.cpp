// Layout of an HML page: passes over the tokens that hit-test clicks, seek anchors, measure the topic and
// draw it; links, the back link and the jump history.
#include <algorithm>

#include "DIBDialog.h"
#include "DIBText.h"

enum EHMLPass : int32_t { PASS_HIT_TEST = 0, PASS_ANCHOR = 1, PASS_MEASURE = 2, PASS_DRAW = 3, PASS_DONE = 4 };

struct HMLLayoutState {
    HDC dc = nullptr;
    int32_t pass = PASS_MEASURE;
    bool passEnds = false;  // the walk of this pass stops; pass holds the next one
    HFONT bodyRegular = nullptr, bodyBold = nullptr, headingRegular = nullptr, headingBold = nullptr;
    int32_t tabStep = 0, bodyLineStep = 0, headingLineStep = 0;
    UINT drawFlags = 0, measureFlags = 0;
    bool click = false;
    const WCHAR* target = nullptr;
    bool backLink = false;
    int32_t lastY = 0;
    int32_t x = 0, y = 0;
    int32_t lineStep = 0;
    int32_t pendingBreaks = 0, pendingParagraphs = 0;
    bool anythingDrawn = false;
    bool bold = false, link = false, heading = false;
    CHMLTokenA* currentLink = nullptr;
    CAifNode* lineStart = nullptr;
    bool lineHasText = false;
};

namespace {

bool EqualsNoCase(const WCHAR* a, int32_t length, const WCHAR* b) {
    if (!a || !b) return false;
    int32_t i = 0;
    for (; i < length && b[i]; ++i) {
        WCHAR x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = WCHAR(x - 32);
        if (y >= u'a' && y <= u'z') y = WCHAR(y - 32);
        if (x != y) return false;
    }
    return i == length && b[i] == 0;
}

HFONT MakeLayoutFont(HDC dc, int32_t points, int32_t weight, const WCHAR* face) {
    return CreateFontW(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, face);
}

void SelectStyleFont(HMLLayoutState& s) {
    HFONT font = s.heading ? (s.bold ? s.headingBold : s.headingRegular) : (s.bold ? s.bodyBold : s.bodyRegular);
    if (font) SelectObject(s.dc, font);
}

}  // namespace

void CDIBText::StartLine(HMLLayoutState& s, CAifNode* node) {
    s.lineStart = node;
    s.lineHasText = false;
}

void CDIBText::FlushBreaks(HMLLayoutState& s) {
    if (!s.anythingDrawn) {
        s.x = 0;
        s.pendingBreaks = 0;
        s.pendingParagraphs = 0;
        return;
    }
    for (; s.pendingBreaks > 0; --s.pendingBreaks) {
        s.x = 0;
        s.y += s.lineStep;
    }
    for (int32_t i = std::min(s.pendingParagraphs, 2); i > 0; --i) {
        s.x = 0;
        s.y += s.lineStep;
    }
    s.pendingBreaks = 0;
    s.pendingParagraphs = 0;
}

void CDIBText::PlaceWord(HMLLayoutState& s, CAifNode* node, const WCHAR* text, int32_t length, bool blank) {
    FlushBreaks(s);
    if (s.x == 0)
        StartLine(s, node);
    else if (!blank)
        s.lineHasText = true;
    if (blank && s.x == 0) return;

    const int32_t barWidth = m_bScrollBarShown ? m_nScrollBarWidth : 0;
    const int32_t limit = m_nWidth - barWidth - m_nScrollBarWidth / 4;
    RECT rc{};
    auto measure = [&]() {
        rc = RECT{m_nX + s.x, m_nY + s.y - m_nScrollOffset, m_nX + m_nWidth - barWidth,
                  m_nY + m_nHeight - m_nScrollOffset};
        DrawTextW(s.dc, text, length, &rc, s.measureFlags);
    };
    measure();
    if (!blank) s.anythingDrawn = true;
    // A word that does not fit goes to the next line; a word wider than the line stays where it starts.
    if (s.x > 0 && s.x + (rc.right - rc.left) > limit) {
        s.pendingParagraphs = std::max(s.pendingParagraphs + 1, 1);
        FlushBreaks(s);
        if (s.x == 0) StartLine(s, node);
        if (blank) return;
        measure();
    }
    const int32_t w = rc.right - rc.left;
    const int32_t h = rc.bottom - rc.top;
    const bool isBack = !blank && s.link && s.currentLink && EqualsNoCase(text, length, u"back");

    if (s.pass == PASS_DRAW && isBack) s.backLink = true;
    if (m_bFollowBackRequest && isBack) {
        m_bFollowBackRequest = false;
        m_pFirstShown = nullptr;
        s.target = s.currentLink->m_pszFirst;
        s.pass = PASS_ANCHOR;
        s.passEnds = true;
        return;
    }
    if (s.click && m_nClickX >= s.x && m_nClickX < s.x + w && m_nClickY >= s.y - m_nScrollOffset &&
        m_nClickY < s.y + h - m_nScrollOffset && s.link) {
        s.click = false;
        if (s.currentLink) {
            m_pFirstShown = nullptr;
            s.target = s.currentLink->m_pszFirst;
            s.pass = PASS_ANCHOR;
            s.passEnds = true;
            return;
        }
    }
    if (s.pass == PASS_MEASURE || s.pass == PASS_DRAW) {
        if (s.pass == PASS_DRAW) s.lastY = s.y;
        if (s.y - m_nScrollOffset + h > m_nHeight) {
            if (s.pass == PASS_MEASURE && !m_bScrollBarShown) {
                m_bScrollBarShown = true;
                s.pass = PASS_DRAW;
                s.passEnds = true;
                return;
            }
        } else if (s.pass == PASS_DRAW && s.x + w <= limit && s.y >= m_nScrollOffset) {
            DrawTextW(s.dc, text, length, &rc, s.drawFlags);
        }
    }
    s.x += w;
}

void CDIBText::DrawPicture(HMLLayoutState& s, CHMLTokenImg* image, int32_t* w, int32_t* h) {
    BITMAP bm{};
    const int got = image->m_hBitmap ? GetObject(image->m_hBitmap, sizeof(bm), &bm) : 0;
    WCHAR line[400];
    if (got != (int)sizeof(bm)) {
        win32::FormatW(line, 400, u"Error: GetObject() failed: BM GObj=%d, pBM=%p, Size=%d,%d, Name=%s\n", got,
                       static_cast<void*>(&bm), got, (int)sizeof(bm), image->m_pszPath);
        OutputDebugStringW(line);
        *w = *h = 0;
        return;
    }
    const int32_t bitmapHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    if (bm.bmWidth != image->m_nPictureWidth || bitmapHeight != image->m_nPictureHeight) {
        win32::FormatW(line, 400, u"Error: bm differ (H:%d,%d W:%d,%d) Name=%s\n", image->m_nPictureHeight,
                       bitmapHeight, image->m_nPictureWidth, bm.bmWidth, image->m_pszPath);
        OutputDebugStringW(line);
        *w = *h = 0;
        return;
    }
    HDC scratch = CreateCompatibleDC(s.dc);
    if (!scratch) {
        win32::FormatW(line, 400, u"Error: CreateCompatibleDC() failed: Image=%s\n", image->m_pszPath);
        OutputDebugStringW(line);
        *w = *h = 0;
        return;
    }

    const int32_t barWidth = m_bScrollBarShown ? m_nScrollBarWidth : 0;
    const int32_t limit = m_nWidth - barWidth - m_nScrollBarWidth / 4;
    int32_t dx = s.x, dy = s.y - m_nScrollOffset, dw = *w, dh = *h;
    int32_t sx = 0, sy = 0, sw = bm.bmWidth, sh = bitmapHeight;
    const bool outside = dy >= m_nHeight || dy + dh <= 0 || dx >= limit || dx + dw <= 0;
    if (!outside) {
        if (dy < 0) {
            const int32_t cut = -dy;
            const int32_t sourceCut = int32_t(int64_t(cut) * bitmapHeight / *h);
            sy += sourceCut;
            sh -= sourceCut;
            dh -= cut;
            dy = 0;
        }
        if (dy + dh > m_nHeight) {
            const int32_t cut = dy + dh - m_nHeight;
            sh -= int32_t(int64_t(cut) * bitmapHeight / *h);
            dh -= cut;
        }
        if (dx < 0) {
            const int32_t cut = -dx;
            const int32_t sourceCut = int32_t(int64_t(cut) * bm.bmWidth / *w);
            sx += sourceCut;
            sw -= sourceCut;
            dw -= cut;
            dx = 0;
        }
        if (dx + dw > limit) {
            const int32_t cut = dx + dw - limit;
            sw -= int32_t(int64_t(cut) * bm.bmWidth / *w);
            dw -= cut;
        }
        dh = std::min(dh, m_nHeight);
        HGDIOBJ oldBitmap = SelectObject(scratch, image->m_hBitmap);
        HPALETTE oldPalette = nullptr;
        if (image->m_hPalette) {
            oldPalette = SelectPalette(s.dc, image->m_hPalette, FALSE);
            RealizePalette(s.dc);
        }
        const int oldMode = SetStretchBltMode(s.dc, COLORONCOLOR);
        const int oldScratchMode = SetStretchBltMode(scratch, COLORONCOLOR);
        if (dw > 0 && dh > 0 && sw > 0 && sh > 0)
            StretchBlt(s.dc, m_nX + dx, m_nY + dy, dw, dh, scratch, sx, sy, sw, sh, SRCCOPY);
        SetStretchBltMode(scratch, oldScratchMode);
        SetStretchBltMode(s.dc, oldMode);
        if (image->m_hPalette && oldPalette) SelectPalette(s.dc, oldPalette, FALSE);
        SelectObject(scratch, oldBitmap);
        image->m_bPlaced = true;
    }
    DeleteDC(scratch);
}

void CDIBText::PlaceImage(HMLLayoutState& s, CAifNode* node, CHMLTokenImg* image) {
    FlushBreaks(s);
    if (s.x != 0) {
        ++s.pendingBreaks;
        FlushBreaks(s);
    }
    if (s.x == 0) StartLine(s, node);
    TEXTMETRICW tm{};
    GetTextMetricsW(s.dc, &tm);
    s.y += tm.tmDescent;
    int32_t w = image->m_nWidth != 0 ? image->m_nWidth : image->m_nPictureWidth;
    int32_t h = image->m_nHeight != 0 ? image->m_nHeight : image->m_nPictureHeight;
    if (!(w > 0 && w < 10000 && h >= 1 && h <= 9999)) {
        OutputDebugStringW(u"Error: Bad image size\n");
        w = h = 0;
    }
    if (s.pass == PASS_DRAW && w > 0) DrawPicture(s, image, &w, &h);
    s.x = 0;
    s.y += h + tm.tmDescent;
    const int32_t lineStep = s.lineStep;
    s.lineStep = h;
    FlushBreaks(s);
    s.lineStep = lineStep;
    if (s.x == 0) StartLine(s, node);
    --s.pendingParagraphs;
}

void CDIBText::RecordJump(HMLLayoutState& s, CAifNode* anchor) {
    HistoryEntry entry;
    entry.topicStart = m_pTopicStart;
    if (m_nHistoryCount == 0 || m_History[m_nHistoryCount].topicStart != m_pTopicStart) {
        m_pFirstShown = s.lineHasText ? s.lineStart : anchor;
        m_bRangeDirty = true;
        m_nScrollOffset = 0;
        UpdateScrollBar();
        entry.y1 = s.y;
    } else {
        const HistoryEntry& previous = m_History[m_nHistoryCount];
        m_pFirstShown = previous.firstShown;
        m_bRangeDirty = true;
        m_nScrollOffset = s.y - previous.y1;
        UpdateScrollBar();
        entry.y1 = previous.y1;
    }
    entry.firstShown = m_pFirstShown;
    entry.y2 = s.y;
    ++m_nHistoryCount;
    if (m_nHistoryCount > DIBTEXT_HISTORY_SIZE - 1) {
        m_nHistoryCount = DIBTEXT_HISTORY_SIZE - 1;
        for (int32_t i = 0; i < DIBTEXT_HISTORY_SIZE - 1; ++i) m_History[i] = m_History[i + 1];
    }
    m_History[m_nHistoryCount] = entry;
    if (CDIBControl* bar = BarControl()) m_nScrollOffset = bar->GetValue() * DIBTEXT_SCROLL_STEP;
    s.pass = PASS_MEASURE;
    s.passEnds = true;
}

void CDIBText::LayoutPage(HDC dc) {
    HMLLayoutState s;
    s.dc = dc;
    s.click = m_bLinkClickPending;
    m_bLinkClickPending = false;
    s.drawFlags = GetDrawTextFlags() | DT_EXPANDTABS;
    s.measureFlags = s.drawFlags | DT_CALCRECT;

    const WCHAR* face = m_pszDialogFace ? m_pszDialogFace : u"MS Shell Dlg";
    s.bodyRegular = MakeLayoutFont(dc, m_nDialogPointSize + 3, FW_NORMAL, face);
    s.bodyBold = MakeLayoutFont(dc, m_nDialogPointSize + 3, FW_BOLD, face);
    s.headingRegular = MakeLayoutFont(dc, m_nDialogPointSize + 6, FW_NORMAL, face);
    s.headingBold = MakeLayoutFont(dc, m_nDialogPointSize + 6, FW_BOLD, face);
    HGDIOBJ previousFont = SelectObject(dc, s.bodyRegular);
    const COLORREF previousText = SetTextColor(dc, m_crText);
    COLORREF previousBack = 0;
    int previousMode = 0;
    ApplyBackground(dc, &previousBack, &previousMode);

    RECT rc{};
    DrawTextW(dc, u"\t", 1, &rc, s.measureFlags);
    s.tabStep = (rc.right - rc.left) / 2;
    rc = {};
    DrawTextW(dc, u"\n", 1, &rc, s.measureFlags);
    s.bodyLineStep = (rc.bottom - rc.top) / 2;
    SelectObject(dc, s.headingRegular);
    rc = {};
    DrawTextW(dc, u"\n", 1, &rc, s.measureFlags);
    s.headingLineStep = (rc.bottom - rc.top) / 2;
    SelectObject(dc, s.bodyRegular);

    s.pass = (!m_bFontChanged && m_nTotalHeight > 0) ? PASS_DRAW : PASS_MEASURE;
    if (s.click || m_bFollowBackRequest) s.pass = PASS_HIT_TEST;
    if (m_bHistoryBackRequest && m_nHistoryCount >= 1) {
        --m_nHistoryCount;
        m_bHistoryBackRequest = false;
        const HistoryEntry& entry = m_History[m_nHistoryCount];
        m_pFirstShown = entry.firstShown;
        m_nScrollOffset = entry.y2 - entry.y1;
        m_bRangeDirty = true;
        UpdateScrollBar();
        s.pass = PASS_MEASURE;
    }
    s.backLink = false;
    for (CHMLTokenImg* image = m_pFirstImage; image; image = image->m_pNextImage) image->m_bPlaced = false;
    s.lastY = 0;

    while (s.pass != PASS_DONE) {
        if (s.pass == PASS_MEASURE) {
            m_bScrollBarShown = m_nScrollOffset > 0;
            s.click = false;
        } else if (s.pass == PASS_DRAW) {
            s.click = false;
        }
        s.anythingDrawn = false;
        s.pendingParagraphs = 0;
        s.pendingBreaks = 0;
        SelectObject(dc, s.bodyRegular);
        SetTextColor(dc, m_crText);
        s.x = s.y = 0;
        s.lineStep = s.bodyLineStep;
        s.bold = s.link = s.heading = false;
        s.currentLink = nullptr;
        s.passEnds = false;
        if (!m_pTokens) break;

        m_pTopicStart = s.lineStart = m_pTokens->GetHead();
        s.lineHasText = false;
        CAifNode* node = m_pFirstShown ? m_pFirstShown : m_pTokens->GetHead();
        for (; node && !s.passEnds; m_pTokens->GetNext(node)) {
            auto* token = static_cast<CHMLToken*>(m_pTokens->GetAt(node));
            if (!token) continue;
            switch (token->m_nType) {
                case HMLTOKEN_BOLD_ON:
                    s.bold = true;
                    SelectStyleFont(s);
                    break;
                case HMLTOKEN_BOLD_OFF:
                    s.bold = false;
                    SelectStyleFont(s);
                    break;
                case HMLTOKEN_HEADING_ON:
                    s.heading = true;
                    SelectStyleFont(s);
                    s.lineStep = s.headingLineStep;
                    break;
                case HMLTOKEN_HEADING_OFF:
                    s.pendingParagraphs += 2;
                    s.heading = false;
                    SelectStyleFont(s);
                    s.lineStep = s.bodyLineStep;
                    break;
                case HMLTOKEN_ANCHOR_OPEN:
                    s.link = true;
                    SetTextColor(dc, m_crSelected);
                    break;
                case HMLTOKEN_ANCHOR_CLOSE:
                    SetTextColor(dc, m_crText);
                    s.link = false;
                    s.currentLink = nullptr;
                    break;
                case HMLTOKEN_LINK_TARGET: s.currentLink = static_cast<CHMLTokenA*>(token); break;
                case HMLTOKEN_ANCHOR_NAME: {
                    const WCHAR* name = static_cast<CHMLTokenA*>(token)->m_pszFirst;
                    if (s.pass == PASS_ANCHOR && s.target && name && EqualsNoCase(name, lstrlenW(name), s.target))
                        RecordJump(s, node);
                    break;
                }
                case HMLTOKEN_IMAGE: {
                    PlaceImage(s, node, static_cast<CHMLTokenImg*>(token));
                    if (s.pass == PASS_DRAW) s.lastY = s.y;
                    break;
                }
                case HMLTOKEN_TOPIC_BREAK:
                    if (s.pass == PASS_MEASURE || s.pass == PASS_DRAW) {
                        s.pass = s.pass == PASS_MEASURE ? PASS_DRAW : PASS_DONE;
                        s.passEnds = true;
                        break;
                    }
                    s.pendingBreaks = std::max(s.pendingBreaks, 1);
                    FlushBreaks(s);
                    if (s.x == 0) s.lineStart = node;
                    m_pTopicStart = s.lineStart;
                    s.lineHasText = false;
                    break;
                case HMLTOKEN_TAB:
                    FlushBreaks(s);
                    if (s.x == 0) StartLine(s, node);
                    if (s.tabStep > 0) s.x = std::max(s.tabStep, (s.x + s.tabStep - 1) / s.tabStep * s.tabStep);
                    break;
                case HMLTOKEN_LINE_BREAK: ++s.pendingBreaks; break;
                case HMLTOKEN_PARAGRAPH:
                case HMLTOKEN_PARAGRAPH_END: s.pendingParagraphs += 2; break;
                case HMLTOKEN_SPACE:
                    if (s.anythingDrawn && s.x != 0) PlaceWord(s, node, u" ", 1, true);
                    break;
                case HMLTOKEN_WORD: {
                    auto* word = static_cast<CHMLTokenText*>(token);
                    PlaceWord(s, node, word->m_pText, word->m_nLength, false);
                    break;
                }
                default: break;
            }
        }
        if (!s.passEnds) {
            if (s.pass == PASS_HIT_TEST || s.pass == PASS_ANCHOR) {
                s.pass = PASS_MEASURE;
            } else if (s.pass == PASS_MEASURE) {
                if (m_nScrollOffset > 0) m_bScrollBarShown = true;
                s.pass = PASS_DRAW;
            } else {
                s.pass = PASS_DONE;
            }
        }
        if (s.pass == PASS_DONE) {
            if (CDIBControl* bar = BarControl()) bar->SetVisible(m_bScrollBarShown);
            if (m_bRangeDirty) {
                m_bRangeDirty = false;
                m_nTotalHeight = s.lastY + 2 * s.bodyLineStep;
                m_nShownHeight = m_nHeight;
                UpdateScrollBar();
            }
        }
    }

    m_bFollowBackRequest = false;
    if (m_pDialog) {
        m_pDialog->EnableControl("IDC_UP", s.backLink);
        m_pDialog->EnableControl("IDC_BACK", m_nHistoryCount > 0);
    }
    m_bHistoryBackRequest = false;
    RestoreBackground(dc, previousBack, previousMode);
    SetTextColor(dc, previousText);
    SelectObject(dc, previousFont);
    DeleteObject(s.bodyRegular);
    DeleteObject(s.bodyBold);
    DeleteObject(s.headingRegular);
    DeleteObject(s.headingBold);
}
