// The resource-script readers: one character at a time from an open file, as 8-bit text or UTF-16LE.
#include <cstring>

#include "DIBDialog.h"

namespace {

// One character source over either encoding; -1 at the end of the file.
struct CharReader {
    FILE* file;
    bool wide;

    int32_t Get() const {
        if (!wide) {
            const int c = fgetc(file);
            return c == EOF ? -1 : static_cast<unsigned char>(c);
        }
        const int lo = fgetc(file);
        if (lo == EOF) return -1;
        const int hi = fgetc(file);
        if (hi == EOF) return -1;
        return static_cast<int32_t>(static_cast<unsigned>(lo) | (static_cast<unsigned>(hi) << 8));
    }
    // Steps back over the character just read.
    void Unget() const { fseek(file, wide ? -2 : -1, SEEK_CUR); }
    long Tell() const { return ftell(file); }
    void Seek(long pos) const { fseek(file, pos, SEEK_SET); }
};

bool IsDelimiter(int32_t ch) { return ch == 9 || ch == 10 || ch == 13 || ch == ' ' || ch == ','; }

template <class Char>
bool SeekPattern(const CharReader& in, const Char* pattern) {
    if (!in.file || !pattern) return false;
    size_t length = 0;
    while (pattern[length]) ++length;
    if (length == 0) return true;
    size_t matched = 0;
    for (int32_t ch = in.Get(); ch != -1; ch = in.Get()) {
        const int32_t want = static_cast<int32_t>(sizeof(Char) == 1 ? static_cast<unsigned char>(pattern[matched])
                                                                    : static_cast<uint16_t>(pattern[matched]));
        if (ch == want) {
            if (++matched == length) return true;
        } else {
            // The comparison starts again with the next character; the mismatching one is not retried.
            matched = 0;
        }
    }
    return false;
}

template <class Char>
bool ReadNumber(const CharReader& in, int32_t* value, Char* lastDelimiter) {
    if (!in.file) return false;
    int32_t ch = in.Get();
    while (ch != -1 && !(ch >= '0' && ch <= '9')) ch = in.Get();
    if (ch == -1) return false;
    int64_t v = 0;
    while (ch >= '0' && ch <= '9') {
        if (v < INT32_MAX) v = v * 10 + (ch - '0');
        ch = in.Get();
    }
    if (v > INT32_MAX) v = INT32_MAX;
    *lastDelimiter = ch == -1 ? Char(0) : static_cast<Char>(ch);
    if (value) *value = static_cast<int32_t>(v);
    return true;
}

template <class Char>
bool ReadQuotedString(const CharReader& in, Char* buffer, int32_t size) {
    if (!in.file || !buffer || size < 5) return false;
    buffer[0] = 0;
    int32_t ch = in.Get();
    while (ch != -1 && ch != '"') ch = in.Get();
    if (ch == -1) return false;
    const int32_t limit = size - 4;
    int32_t out = 0;
    for (;;) {
        ch = in.Get();
        if (ch == -1) break;
        if (ch == '"') {
            const int32_t next = in.Get();
            if (next != '"') {
                if (next != -1) in.Unget();
                break;
            }
            buffer[out++] = Char('\\');
            buffer[out++] = Char('"');
        } else if (ch == '\\') {
            buffer[out++] = Char('\\');
            const int32_t next = in.Get();
            if (next == -1) break;
            buffer[out++] = static_cast<Char>(next);
        } else {
            buffer[out++] = static_cast<Char>(ch);
        }
        if (out >= limit) {
            buffer[limit] = 0;
            return false;
        }
    }
    buffer[out] = 0;
    return ch != -1;
}

template <class Char>
bool ReadWord(const CharReader& in, Char* buffer, int32_t size) {
    if (!in.file || !buffer || size < 4) return false;
    buffer[0] = 0;
    int32_t ch = in.Get();
    while (ch != -1 && IsDelimiter(ch)) ch = in.Get();
    if (ch == -1) return false;
    const int32_t limit = size - 3;
    int32_t out = 0;
    while (ch != -1 && !IsDelimiter(ch)) {
        buffer[out++] = static_cast<Char>(ch);
        if (out >= limit) {
            buffer[out] = 0;
            return false;
        }
        ch = in.Get();
    }
    buffer[out] = 0;
    return true;
}

template <class Char>
bool ReadStatementRest(const CharReader& in, Char* buffer, int32_t size) {
    if (!in.file || !buffer || size < 1) return false;
    const long start = in.Tell();
    int32_t out = 0;
    auto put = [&](int32_t ch) {
        if (out < size - 1) buffer[out++] = static_cast<Char>(ch);
    };
    int32_t ch;
    for (;;) {
        // The rest of this line.
        while ((ch = in.Get()) != -1 && ch != 10) put(ch);
        if (ch == -1) break;
        put(' ');
        // A continuation line begins with more than four spaces.
        const long lineStart = in.Tell();
        int32_t spaces = 0;
        while (spaces < 5 && (ch = in.Get()) == ' ') ++spaces;
        if (spaces < 5) {
            in.Seek(lineStart);
            break;
        }
    }
    buffer[out] = 0;
    in.Seek(start);
    return true;
}

}  // namespace

bool CDIBWindow::SeekPatternA(FILE* file, const char* pattern) { return SeekPattern(CharReader{file, false}, pattern); }
bool CDIBWindow::SeekPatternW(FILE* file, const WCHAR* pattern) { return SeekPattern(CharReader{file, true}, pattern); }

bool CDIBWindow::ReadNumberA(FILE* file, int32_t* value) {
    return ReadNumber(CharReader{file, false}, value, &m_chLastDelimiterA);
}
bool CDIBWindow::ReadNumberW(FILE* file, int32_t* value) {
    return ReadNumber(CharReader{file, true}, value, &m_chLastDelimiterW);
}

bool CDIBWindow::ReadQuotedStringA(FILE* file, char* buffer, int32_t size) {
    return ReadQuotedString(CharReader{file, false}, buffer, size);
}
bool CDIBWindow::ReadQuotedStringW(FILE* file, WCHAR* buffer, int32_t size) {
    return ReadQuotedString(CharReader{file, true}, buffer, size);
}

bool CDIBWindow::ReadWordA(FILE* file, char* buffer, int32_t size) {
    return ReadWord(CharReader{file, false}, buffer, size);
}
bool CDIBWindow::ReadWordW(FILE* file, WCHAR* buffer, int32_t size) {
    return ReadWord(CharReader{file, true}, buffer, size);
}

bool CDIBWindow::ReadStatementRestA(FILE* file, char* buffer, int32_t size) {
    return ReadStatementRest(CharReader{file, false}, buffer, size);
}
bool CDIBWindow::ReadStatementRestW(FILE* file, WCHAR* buffer, int32_t size) {
    return ReadStatementRest(CharReader{file, true}, buffer, size);
}
