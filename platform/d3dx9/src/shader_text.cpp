// Comments, macros, statements and operands of vs_1_1 assembly text.
#include "shader_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace d3dx9asm {

namespace {

// Turns raw vs_1_1 source into pieces the assembler can check: numbered lines without comments,
// then a mnemonic with operands, then registers, masks, swizzles and numbers. Comments are removed
// before macros are applied, and each line is expanded on its own. Parsing covers form only;
// whether a register number exists or may be used in a given place is left to the caller. The
// functions keep no state between calls and report failure through their results or an error
// string.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Replaces whole identifiers only: a macro N changes c[N] but not cN. Replacement text goes
// straight to the output and is not scanned again, so macros do not expand inside each other.
std::string ApplyMacros(const std::string& line, const D3DXMACRO* defines) {
    if (!defines) return line;
    std::string out;
    for (size_t i = 0; i < line.size();) {
        if (!IsIdentStart(line[i])) {
            out += line[i++];
            continue;
        }
        size_t j = i;
        while (j < line.size() && IsIdentChar(line[j])) ++j;
        std::string word = line.substr(i, j - i);
        const char* replacement = nullptr;
        // The array ends at an entry with a null Name. The first match wins, and a null Definition
        // removes the word.
        for (const D3DXMACRO* m = defines; m->Name; ++m)
            if (word == m->Name) {
                replacement = m->Definition ? m->Definition : "";
                break;
            }
        out += replacement ? std::string(replacement) : word;
        i = j;
    }
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Decimal register number of at most four digits at s[pos...]; advances pos.
bool ParseNumber(const std::string& s, size_t& pos, unsigned& value) {
    size_t start = pos;
    value = 0;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
        // A fifth digit fails, which keeps the value at 9999 or less and rules out overflow.
        if (pos - start >= 4) return false;
        value = value * 10 + unsigned(s[pos] - '0');
        ++pos;
    }
    // False when no digit was found, so a bare r or v is not taken as register 0.
    return pos > start;
}

}  // namespace

// Yields trimmed, non-empty lines with their original numbers. Even when a block comment is left
// open, the lines gathered so far are returned along with the error.
std::vector<SourceLine> SplitLines(std::string_view text, const D3DXMACRO* defines, std::string* error,
                                   int* errorLine) {
    std::vector<SourceLine> lines;
    std::string current;
    int line = 1, blockStart = 0;
    bool inBlock = false, inLineComment = false;
    // Captures line by reference, so it has to run before the counter moves on.
    auto flush = [&]() {
        std::string t = Trim(ApplyMacros(current, defines));
        if (!t.empty()) lines.push_back({line, t});
        current.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            flush();
            // A newline ends a line comment but not a block comment, which may span several lines.
            inLineComment = false;
            ++line;
            continue;
        }
        if (inLineComment) continue;
        if (inBlock) {
            if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
                inBlock = false;
                ++i;
                current += ' ';
            }
            continue;
        }
        if (c == ';' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            inLineComment = true;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            inBlock = true;
            blockStart = line;
            ++i;
            continue;
        }
        // Carriage returns, tabs and embedded zero bytes become spaces, so CRLF text needs no
        // special case.
        current += c == '\r' || c == '\t' || c == '\0' ? ' ' : c;
    }
    // The last line may lack a newline, so it is flushed here.
    flush();
    if (inBlock && error) {
        *error = "the comment that starts here is never closed";
        if (errorLine) *errorLine = blockStart;
    }
    return lines;
}

// Splits "mul r0, r1, c2" into mul and three trimmed operands. A mnemonic on its own is valid and
// leaves operands empty.
bool SplitStatement(const std::string& line, std::string& mnemonic, std::vector<std::string>& operands) {
    size_t i = 0;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != ',') ++i;
    mnemonic = line.substr(0, i);
    operands.clear();
    std::string rest = Trim(std::string_view(line).substr(i));
    if (rest.empty()) return true;
    size_t start = 0;
    for (;;) {
        size_t comma = rest.find(',', start);
        std::string op = Trim(
            std::string_view(rest).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // An empty piece means a doubled, leading or trailing comma. The operands found before it
        // stay in the list, so the caller must go by the result.
        if (op.empty()) return false;
        operands.push_back(op);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

bool ParseRegister(const std::string& operand, bool allowNegate, ParsedRegister& out, std::string& error) {
    using namespace d3d9shader;
    out = ParsedRegister();
    std::string s;
    // All whitespace goes, so "c[ a0.x + 3 ]" and "c[a0.x+3]" parse alike. The copy in original
    // keeps the caller's letter case for messages.
    for (char c : operand)
        if (!std::isspace(static_cast<unsigned char>(c))) s += c;
    std::string original = s;
    s = Lower(s);
    size_t pos = 0;
    if (pos < s.size() && s[pos] == '-') {
        if (!allowNegate) {
            error = "a destination cannot be negated";
            return false;
        }
        out.negate = true;
        ++pos;
    }
    auto bad = [&](const std::string& why) {
        error = "'" + original + "': " + why;
        return false;
    };
    auto starts = [&](const char* prefix) { return s.compare(pos, std::strlen(prefix), prefix) == 0; };
    if (starts("opos")) {
        out.type = REG_RASTOUT;
        out.index = RASTOUT_POSITION;
        pos += 4;
    } else if (starts("ofog")) {
        out.type = REG_RASTOUT;
        out.index = RASTOUT_FOG;
        pos += 4;
    } else if (starts("opts")) {
        out.type = REG_RASTOUT;
        out.index = RASTOUT_POINTSIZE;
        pos += 4;
    } else if (starts("od") || starts("ot")) {
        out.type = s[pos + 1] == 'd' ? REG_ATTROUT : REG_TEXCRDOUT;
        pos += 2;
        if (!ParseNumber(s, pos, out.index)) return bad("a register number is missing");
    } else if (starts("c[")) {
        // This form has to be tested before the single letters, or the c would be taken as a
        // direct constant and the bracket would fail as a missing number.
        out.type = REG_CONST;
        out.relative = true;
        pos += 2;
        size_t close = s.find(']', pos);
        if (close == std::string::npos) return bad("']' is missing");
        std::string inner = s.substr(pos, close - pos);
        pos = close + 1;
        size_t p = 0;
        unsigned n = 0;
        // The address may come first or last: c[a0.x+3] and c[3+a0.x] both give index 3, and
        // c[a0.x] gives 0. A plain c[3] is refused because the address register is required.
        if (inner.compare(0, 4, "a0.x") == 0) {
            p = 4;
            if (p < inner.size()) {
                if (inner[p] != '+') return bad("relative addressing takes the form c[a0.x + n]");
                ++p;
                if (!ParseNumber(inner, p, n)) return bad("relative addressing takes the form c[a0.x + n]");
            }
        } else if (ParseNumber(inner, p, n)) {
            if (inner.compare(p, 5, "+a0.x") != 0) return bad("relative addressing takes the form c[a0.x + n]");
            p += 5;
        } else {
            return bad("relative addressing takes the form c[a0.x + n]");
        }
        // Leftover text inside the brackets, such as a second offset, is an error.
        if (p != inner.size()) return bad("relative addressing takes the form c[a0.x + n]");
        out.index = n;
    } else if (pos < s.size() && (s[pos] == 'r' || s[pos] == 'v' || s[pos] == 'c' || s[pos] == 'a')) {
        char k = s[pos++];
        out.type = k == 'r' ? REG_TEMP : k == 'v' ? REG_INPUT : k == 'c' ? REG_CONST : REG_ADDR;
        if (!ParseNumber(s, pos, out.index)) return bad("a register number is missing");
    } else {
        return bad("not a vs_1_1 register");
    }
    if (pos < s.size()) {
        if (s[pos] != '.') return bad("unexpected text after the register");
        ++pos;
        std::string comps = s.substr(pos);
        if (comps.empty() || comps.size() > 4) return bad("a component list takes one to four of x, y, z, w");
        // Colour letters are rewritten to x, y, z, w, so later code handles one alphabet. Order
        // and repeats are not judged here, since masks and swizzles differ on them.
        for (char& c : comps) {
            switch (c) {
                case 'r': c = 'x'; break;
                case 'g': c = 'y'; break;
                case 'b': c = 'z'; break;
                case 'a': c = 'w'; break;
                case 'x':
                case 'y':
                case 'z':
                case 'w': break;
                default: return bad("a component list takes one to four of x, y, z, w");
            }
        }
        out.components = comps;
    }
    return true;
}

bool MaskFromComponents(const std::string& components, uint8_t& mask) {
    mask = 0;
    int last = -1;
    for (char c : components) {
        int i = c == 'x' ? 0 : c == 'y' ? 1 : c == 'z' ? 2 : c == 'w' ? 3 : -1;
        // Positions must rise strictly, which rejects wrong order and repeats in one test: xz
        // gives 1 | 4 = 5, while zx and xx fail. An unknown letter maps to -1 and fails as well.
        if (i <= last) return false;
        last = i;
        mask = uint8_t(mask | (1u << i));
    }
    return mask != 0;
}

bool SwizzleFromComponents(const std::string& components, uint8_t& swizzle) {
    if (components.empty() || components.size() > 4) return false;
    unsigned sel[4];
    for (size_t c = 0; c < 4; ++c) {
        // A short swizzle repeats its last letter, so .xy selects x, y, y, y and .x selects x four
        // times.
        char ch = components[c < components.size() ? c : components.size() - 1];
        sel[c] = ch == 'x' ? 0 : ch == 'y' ? 1 : ch == 'z' ? 2 : 3;
    }
    swizzle = d3d9shader::MakeSwizzle(sel[0], sel[1], sel[2], sel[3]);
    return true;
}

bool ParseFloat(const std::string& text, float& value) {
    if (text.empty()) return false;
    char first = text[0];
    // Keeps out words such as inf and nan, and leading spaces, all of which strtof would accept.
    if (!(std::isdigit(static_cast<unsigned char>(first)) || first == '-' || first == '+' || first == '.'))
        return false;
    // strtof sets errno on a range error but does not clear it on success, so an old value must be
    // reset first.
    errno = 0;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return false;
    // One trailing f is allowed, as in 1.5f; anything after it fails the end test below.
    if (*end == 'f' || *end == 'F') ++end;
    return *end == '\0' && errno == 0 && std::isfinite(value);
}

}  // namespace d3dx9asm
