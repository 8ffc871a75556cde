// Rich text of a control: "<!!>" texts with colour and picture tags, parsed into runs and painted line by line.
#include <cstring>

#include "DIBControl.h"
#include "win32/text.h"

namespace {

const WCHAR kLineBreak[] = u"\n";

struct NamedColour {
    const WCHAR* tag;
    COLORREF colour;
};

const NamedColour kNamedColours[] = {
    {u"<!!RGB:Transparent>", 0xFFFFFF}, {u"<!!RGB:Black>", 0x000000},       {u"<!!RGB:Gray0>", 0x000000},
    {u"<!!RGB:Gray20>", 0x333333},      {u"<!!RGB:Gray25>", 0x3F3F3F},      {u"<!!RGB:Gray30>", 0x4D4D4D},
    {u"<!!RGB:Gray35>", 0x595959},      {u"<!!RGB:Gray40>", 0x656565},      {u"<!!RGB:Gray50>", 0x7F7F7F},
    {u"<!!RGB:Gray75>", 0xBFBFBF},      {u"<!!RGB:Gray90>", 0xE5E5E5},      {u"<!!RGB:White>", 0xFEFEFE},
    {u"<!!RGB:Gray100>", 0xFEFEFE},     {u"<!!RGB:MidRed>", 0x00007F},      {u"<!!RGB:MidGreen>", 0x007F00},
    {u"<!!RGB:MidBlue>", 0x7F0000},     {u"<!!RGB:MidMagenta>", 0x7F007F},  {u"<!!RGB:MidYellow>", 0x007F7F},
    {u"<!!RGB:PaleRed>", 0x7F7FFE},     {u"<!!RGB:PaleGreen>", 0x7FFE7F},   {u"<!!RGB:PaleBlue>", 0xFE7F7F},
    {u"<!!RGB:PaleCyan>", 0xFEFE7F},    {u"<!!RGB:PaleMagenta>", 0xFE7FFE}, {u"<!!RGB:PaleYellow>", 0x7FFEFE},
    {u"<!!RGB:Red>", 0x0000FE},         {u"<!!RGB:Green>", 0x00FE00},       {u"<!!RGB:Blue>", 0xFE0000},
    {u"<!!RGB:Cyan>", 0xFEFE00},        {u"<!!RGB:Magenta>", 0xFE00FE},     {u"<!!RGB:Yellow>", 0x00FEFE},
    {u"<!!RGB:Brown>", 0x0050A0},       {u"<!!RGB:MidCyan>", 0x7F7F00},
};

bool StartsWithNoCase(const WCHAR* text, const WCHAR* prefix, size_t* length) {
    const size_t n = wcslen(prefix);
    if (_wcsnicmp(text, prefix, n) != 0) return false;
    *length = n;
    return true;
}

// Decimal digits at text; false without a digit or past the range of the target.
bool ReadDecimal(const WCHAR* text, size_t* used, int64_t limit, int64_t* value) {
    int64_t v = 0;
    size_t i = 0;
    while (text[i] >= u'0' && text[i] <= u'9') {
        v = v * 10 + (text[i] - u'0');
        if (v > limit) return false;
        ++i;
    }
    if (i == 0) return false;
    *used = i;
    *value = v;
    return true;
}

bool IsLineBreakRun(const RichTextRun& run) { return run.imageId == 0 && run.text == kLineBreak; }

}  // namespace

bool CDIBControl::ParseRichTag(const WCHAR* text, int32_t* pos, COLORREF* colour, int32_t* imageId,
                               int32_t* imageModule) {
    if (colour) *colour = static_cast<COLORREF>(-1);
    if (imageId) *imageId = 0;
    if (imageModule) *imageModule = 0;
    if (!text || !pos || text[*pos] != u'<') return false;
    const WCHAR* tag = text + *pos;
    size_t length = 0;
    if (StartsWithNoCase(tag, u"<!!/RGB>", &length)) {
        if (colour) *colour = m_crText;
        *pos += static_cast<int32_t>(length) - 1;
        return true;
    }
    // A "<!!>" in front of a colour or picture tag reads as that tag.
    size_t skipped = 0;
    if (StartsWithNoCase(tag, u"<!!>", &skipped)) tag += skipped;
    for (const NamedColour& named : kNamedColours) {
        if (StartsWithNoCase(tag, named.tag, &length)) {
            if (colour) *colour = named.colour;
            *pos += static_cast<int32_t>(skipped + length) - 1;
            return true;
        }
    }
    if (StartsWithNoCase(tag, u"<!!IMG:", &length)) {
        size_t used = 0;
        int64_t module = 0, id = 0;
        if (!ReadDecimal(tag + length, &used, INT32_MAX, &module)) return false;
        length += used;
        if (tag[length] != u':') return false;
        ++length;
        if (!ReadDecimal(tag + length, &used, INT32_MAX, &id)) return false;
        length += used;
        if (tag[length] != u'>') return false;
        ++length;
        const int32_t resourceId = static_cast<uint16_t>(id);
        if (resourceId == 0) return false;
        if (imageId) *imageId = resourceId;
        if (imageModule) *imageModule = static_cast<int32_t>(module);
        *pos += static_cast<int32_t>(skipped + length) - 1;
        return true;
    }
    return false;
}

void CDIBControl::ParseRichText(const WCHAR* body) {
    ClearRuns();
    m_strSourceText.clear();  // SetText records the source after the parse
    if (!body) body = u"";
    // Every run ends with a terminator that a tag or a line break (at least one character) made room for.
    const size_t length = wcslen(body);
    WCHAR* buffer = new WCHAR[2 * length + 4];
    delete[] m_pszText;
    m_pszText = buffer;
    size_t out = 0;
    size_t runStart = 0;
    COLORREF current = m_bEnabled ? m_crText : m_crDisabled;
    COLORREF runColour = current;

    auto endRun = [&]() {
        if (out == runStart) return;
        buffer[out++] = 0;
        RichTextRun run;
        run.colour = runColour;
        run.text = buffer + runStart;
        m_Runs.push_back(run);
        runStart = out;
    };
    auto lineBreak = [&]() {
        endRun();
        RichTextRun run;
        run.colour = current;
        run.text = kLineBreak;
        m_Runs.push_back(run);
        runColour = current;
    };

    for (size_t i = 0; i < length; ++i) {
        const WCHAR ch = body[i];
        if (ch == 10) {
            lineBreak();
            continue;
        }
        if (ch == u'\\') {
            if (i + 1 >= length) {
                buffer[out++] = ch;
                break;
            }
            const WCHAR next = body[i + 1];
            ++i;
            if (next == u'n') {
                lineBreak();
            } else if (next == u'r') {
                buffer[out++] = 13;
            } else if (next == u't') {
                buffer[out++] = 9;
            } else {
                buffer[out++] = ch;
                buffer[out++] = next;
            }
            continue;
        }
        if (ch == u'<') {
            int32_t pos = static_cast<int32_t>(i);
            COLORREF colour;
            int32_t imageId, imageModule;
            if (ParseRichTag(body, &pos, &colour, &imageId, &imageModule)) {
                i = static_cast<size_t>(pos);
                endRun();
                if (imageId != 0) {
                    RichTextRun run;
                    run.imageId = imageId;
                    run.imageModule = imageModule;
                    run.colour = current;
                    run.text = u"";
                    run.image = new CDIBImageBase;
                    if (!run.image->LoadFromResource(reinterpret_cast<HMODULE>(static_cast<intptr_t>(imageModule)),
                                                     imageId)) {
                        delete run.image;
                        run.image = nullptr;
                    }
                    m_Runs.push_back(run);
                } else if (colour != static_cast<COLORREF>(-1)) {
                    current = colour;
                }
                runColour = current;
                continue;
            }
        }
        buffer[out++] = ch;
    }
    endRun();
    buffer[out] = 0;
}

void CDIBControl::PaintRichText(HDC dc, int32_t alignment) {
    COLORREF previousBack = 0;
    int previousMode = 0;
    ApplyBackground(dc, &previousBack, &previousMode);
    const COLORREF previousText = ::GetTextColor(dc);

    static const WCHAR kSample[] = {u'|', u'L', u'g', u'_', 0x00CC, u'@', 0x00A6, 0x00D1, 0x00C7, 0};
    RECT sample{0, 0, 0, 0};
    DrawTextW(dc, kSample, 9, &sample, DT_EXPANDTABS | DT_CALCRECT);
    const int32_t lineHeight = sample.bottom - sample.top;

    HDC imageDC = nullptr;
    int32_t top = 0;
    size_t first = 0;
    while (first < m_Runs.size()) {
        size_t last = first;
        while (last < m_Runs.size() && !IsLineBreakRun(m_Runs[last])) ++last;
        int32_t lineWidth = 0, height = 0;
        for (size_t i = first; i < last; ++i) {
            RichTextRun& run = m_Runs[i];
            if (run.imageId != 0) {
                run.width = lineHeight;
                run.height = lineHeight;
            } else {
                RECT r{0, 0, 0, 0};
                DrawTextW(dc, run.text, -1, &r, DT_EXPANDTABS | DT_CALCRECT);
                run.width = r.right - r.left;
                run.height = r.bottom - r.top;
            }
            lineWidth += run.width;
            if (run.height > height) height = run.height;
        }
        int32_t x = m_nX;
        if (alignment == 1)
            x = m_nX + (m_nWidth - lineWidth) / 2;
        else if (alignment == 2)
            x = m_nX + m_nWidth - lineWidth;
        for (size_t i = first; i < last; ++i) {
            RichTextRun& run = m_Runs[i];
            if (run.imageId == 0) {
                ::SetTextColor(dc, run.colour);
                RECT r{x, m_nY + top, m_nX + m_nWidth, m_nY + m_nHeight};
                DrawTextW(dc, run.text, -1, &r, DT_EXPANDTABS);
                x += run.width;
                continue;
            }
            if (!run.image || !run.image->GetBitmap() || run.image->GetHeight() <= 0) continue;
            if (!imageDC) imageDC = CreateCompatibleDC(dc);
            if (!imageDC) continue;
            const int32_t width = run.image->GetWidth() * lineHeight / run.image->GetHeight();
            HGDIOBJ old = SelectObject(imageDC, run.image->GetBitmap());
            TransparentBlt(dc, x, m_nY + top, width, lineHeight, imageDC, 0, 0, run.image->GetWidth(),
                           run.image->GetHeight(), 0xFFFFFF);
            SelectObject(imageDC, old);
            x += width;
        }
        top += height;
        // A line-break run ends this line; the next begins behind it.
        first = last < m_Runs.size() ? last + 1 : last;
        if (last < m_Runs.size() && height == 0) top += lineHeight;
    }
    if (imageDC) DeleteDC(imageDC);
    ::SetTextColor(dc, previousText);
    RestoreBackground(dc, previousBack, previousMode);
}
