#include "text_layout.h"

#include <algorithm>

#include "font_engine.h"

namespace gdi {
namespace {

struct Cluster {
    char32_t cp;
    size_t start;   // in LaidText::text
    size_t length;  // 1 or 2 code units
    bool underline;
};

bool IsBlank(char32_t c) { return c == u' ' || c == u'\t'; }

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Characters a line may not start with (closing marks, small kana, the long-vowel mark) or end with
// (opening brackets), so that a CJK break does not strand them.
bool NoBreakBefore(char32_t c) {
    static const char16_t kClosing[] =
        u"\u3001\u3002\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF01\uFF09\u300D\u300F\u3011\u3015"
        u"\u3009\u300B\uFF5D\u30FC\u30FB\uFF65\u3041\u3043\u3045\u3047\u3049\u3063\u3083"
        u"\u3085\u3087\u308E\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE"
        u"\u30F5\u30F6)]},.!?:;";
    return std::u16string_view(kClosing).find(static_cast<char16_t>(c)) != std::u16string_view::npos && c < 0x10000;
}

bool NoBreakAfter(char32_t c) {
    static const char16_t kOpening[] = u"\uFF08\u300C\u300E\u3010\u3014\u3008\u300A\uFF5B([{";
    return std::u16string_view(kOpening).find(static_cast<char16_t>(c)) != std::u16string_view::npos && c < 0x10000;
}

bool CjkBreakBefore(const std::vector<Cluster>& cl, size_t i) {
    const char32_t prev = cl[i - 1].cp, cur = cl[i].cp;
    if (IsBlank(prev) || IsBlank(cur)) return false;
    if (!IsCjk(prev) && !IsCjk(cur)) return false;
    return !NoBreakBefore(cur) && !NoBreakAfter(prev);
}

class Layout {
public:
    Layout(UINT format, const TextLayoutMetrics& m) : m_metrics(m) {
        int tabCount = 8;
        if (format & DT_TABSTOP) {
            tabCount = static_cast<int>((format >> 8) & 0xFF);
            format &= ~0xFF00u;
            if (tabCount == 0) tabCount = 8;
        }
        m_format = format;
        m_tab = std::max(1, tabCount * m.aveCharWidth);
        m_expandTabs = (format & DT_EXPANDTABS) != 0;
    }

    UINT Format() const { return m_format; }

    // Pen position after c; lines stop growing far beyond any bitmap so that sums cannot overflow.
    int Step(int x, char32_t c) const {
        constexpr int kFar = 1 << 29;
        if (x >= kFar) return x;
        if (c == u'\t' && m_expandTabs) return (x / m_tab + 1) * m_tab;
        return x + m_metrics.advance(c);
    }

    int Width(const std::vector<Cluster>& cl, size_t from, size_t to) const {
        int x = 0;
        for (size_t i = from; i < to; ++i) x = Step(x, cl[i].cp);
        return x;
    }

    // Lines of the paragraph [from, to) as cluster ranges.
    void Wrap(const std::vector<Cluster>& cl, size_t from, size_t to, int width,
              std::vector<std::pair<size_t, size_t>>* lines) const {
        size_t i = from;
        while (true) {
            const size_t lineStart = i;
            int x = 0;
            bool haveBreak = false;
            size_t breakEnd = 0, breakNext = 0;
            size_t j = lineStart;
            bool broke = false;
            while (j < to) {
                const char32_t c = cl[j].cp;
                const int next = Step(x, c);
                if (IsBlank(c)) {
                    // A run of blanks is a break: the line would end before it and go on after it.
                    if (j > lineStart && !IsBlank(cl[j - 1].cp)) {
                        breakEnd = j;
                        haveBreak = true;
                    }
                    breakNext = j + 1;
                    x = next;
                    ++j;
                    continue;
                }
                if (j > lineStart && CjkBreakBefore(cl, j)) {
                    breakEnd = j;
                    breakNext = j;
                    haveBreak = true;
                }
                if (next > width && haveBreak) {
                    lines->emplace_back(lineStart, breakEnd);
                    i = breakNext;
                    broke = true;
                    break;
                }
                x = next;
                ++j;
            }
            if (!broke) {
                lines->emplace_back(lineStart, to);
                return;
            }
        }
    }

private:
    const TextLayoutMetrics& m_metrics;
    UINT m_format;
    int m_tab;
    bool m_expandTabs;
};

}  // namespace

LaidText LayoutText(std::u16string_view input, UINT format, const RECT& rect, const TextLayoutMetrics& metrics) {
    LaidText out;
    Layout layout(format, metrics);
    format = layout.Format();
    out.prefixOnly = (format & DT_PREFIXONLY) != 0;
    out.clip = (format & DT_NOCLIP) == 0;

    // Prefixes: "&x" shows x underlined, "&&" one "&", a last lone "&" nothing.
    std::vector<bool> marked;
    const bool prefixes = (format & DT_NOPREFIX) == 0;
    for (size_t i = 0; i < input.size(); ++i) {
        char16_t c = input[i];
        bool underline = false;
        if (prefixes && c == u'&') {
            if (i + 1 >= input.size()) break;
            c = input[++i];
            underline = c != u'&' && (format & DT_HIDEPREFIX) == 0;
        }
        out.text += c;
        marked.push_back(underline);
    }

    std::vector<Cluster> cl;
    for (size_t i = 0; i < out.text.size();) {
        const size_t start = i;
        const char32_t cp = NextCodePoint(out.text, &i);
        cl.push_back({cp, start, i - start, marked[start]});
    }
    if (cl.empty()) return out;

    // Paragraphs end at CR LF, LF or CR, unless the text is one line.
    const bool single = (format & DT_SINGLELINE) != 0;
    const bool wrap = !single && (format & DT_WORDBREAK) != 0;
    const int rectWidth = rect.right - rect.left;
    std::vector<std::pair<size_t, size_t>> lines;
    size_t p = 0;
    while (true) {
        size_t e = p;
        if (!single)
            while (e < cl.size() && cl[e].cp != u'\r' && cl[e].cp != u'\n') ++e;
        else
            e = cl.size();
        if (wrap)
            layout.Wrap(cl, p, e, rectWidth, &lines);
        else
            lines.emplace_back(p, e);
        if (e >= cl.size()) break;
        p = e + ((cl[e].cp == u'\r' && e + 1 < cl.size() && cl[e + 1].cp == u'\n') ? 2 : 1);
        if (p >= cl.size()) {
            lines.emplace_back(p, p);  // the text ends with a line break: one more, empty line
            break;
        }
    }

    const int lineHeight = metrics.lineHeight;
    out.height = static_cast<int>(lines.size()) * lineHeight;
    int top = rect.top;
    out.result = out.height;
    if (single && (format & (DT_VCENTER | DT_BOTTOM))) {
        const int rectHeight = rect.bottom - rect.top;
        const int offset = (format & DT_VCENTER) ? (rectHeight - lineHeight) / 2 : rectHeight - lineHeight;
        top += offset;
        out.result = offset + lineHeight;
    }
    for (size_t n = 0; n < lines.size(); ++n) {
        const auto [from, to] = lines[n];
        LaidLine line;
        line.y = top + static_cast<int>(n) * lineHeight;
        line.width = layout.Width(cl, from, to);
        out.width = std::max(out.width, line.width);
        int left = rect.left;
        if (format & DT_CENTER)
            left += (rectWidth - line.width) / 2;
        else if (format & DT_RIGHT)
            left += rectWidth - line.width;
        int x = 0;
        LaidSegment seg;
        bool open = false;
        for (size_t i = from; i < to; ++i) {
            const int next = layout.Step(x, cl[i].cp);
            const bool tab = cl[i].cp == u'\t' && (format & DT_EXPANDTABS);
            if (tab) {
                if (open) line.segments.push_back(seg);
                open = false;
            } else {
                if (!open) seg = LaidSegment{cl[i].start, 0, left + x, 0};
                open = true;
                seg.length += cl[i].length;
                seg.width += next - x;
                if (cl[i].underline) line.underlines.push_back({left + x, next - x});
            }
            x = next;
        }
        if (open) line.segments.push_back(seg);
        out.lines.push_back(std::move(line));
    }
    return out;
}

}  // namespace gdi
