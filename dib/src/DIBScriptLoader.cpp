// CDIBDialog::Init: finds one dialog template in a resource script and builds its controls.
#include <algorithm>
#include <cstring>
#include <string>

#include "DIBButton.h"
#include "DIBCheckBox.h"
#include "DIBDialog.h"
#include "DIBEdit.h"
#include "DIBGroupBox.h"
#include "DIBImage.h"
#include "DIBListBox.h"
#include "DIBProgress.h"
#include "DIBScrollBar.h"
#include "DIBText.h"
#include "Journal.h"
#include "win32/codepage.h"
#include "win32/path.h"

namespace {

const WCHAR kInitFailed[] = u"CDIBDialog:Init():Failed: ";

const int32_t kTextChars = 1024;
const int32_t kWordChars = 256;
const int32_t kRestChars = 1024;

// The first bytes of the file look like UTF-16LE text: a byte-order mark, or text whose high bytes are
// mostly zero while its low bytes are not.
bool LooksLikeUtf16(const unsigned char* bytes, size_t count) {
    if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return true;
    if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return false;
    if (count < 2) return false;
    size_t zeroHigh = 0, zeroLow = 0, pairs = count / 2;
    for (size_t i = 0; i + 1 < count; i += 2) {
        if (bytes[i] == 0) ++zeroLow;
        if (bytes[i + 1] == 0) ++zeroHigh;
    }
    return zeroHigh * 2 > pairs && zeroLow * 4 < pairs;
}

// One reading interface over the dialog's 8-bit and UTF-16 readers.
class ScriptInput {
public:
    ScriptInput(CDIBDialog& dialog, FILE* file, bool wide) : m_dialog(dialog), m_file(file), m_wide(wide) {}

    bool IsWide() const { return m_wide; }

    bool Seek(const std::string& pattern) {
        if (!m_wide) return m_dialog.SeekPatternA(m_file, pattern.c_str());
        const std::u16string wide = win32::AnsiToWide(pattern);
        return m_dialog.SeekPatternW(m_file, wide.c_str());
    }
    bool Number(int32_t* value) {
        return m_wide ? m_dialog.ReadNumberW(m_file, value) : m_dialog.ReadNumberA(m_file, value);
    }
    // A dialog template keeps its places, sizes and point size in 16 bits: a number beyond them is held
    // at the nearest end, so that no pixel place or size computed from it leaves 32 bits.
    bool Short(int32_t* value) {
        const bool read = Number(value);
        *value = std::clamp(*value, int32_t{-32768}, int32_t{32767});
        return read;
    }
    bool CommaFollows() const { return m_wide ? m_dialog.LastDelimiterIsW(u',') : m_dialog.LastDelimiterIsA(','); }

    // Quoted text as read (escapes kept for SetText), in UTF-16.
    bool Quoted(std::u16string* text) {
        bool ok;
        if (m_wide) {
            WCHAR buffer[kTextChars];
            ok = m_dialog.ReadQuotedStringW(m_file, buffer, kTextChars);
            *text = buffer;
        } else {
            char buffer[kTextChars];
            ok = m_dialog.ReadQuotedStringA(m_file, buffer, kTextChars);
            *text = win32::AnsiToWide(buffer);
        }
        return ok;
    }
    // A word in 8-bit text (ANSI code page for a UTF-16 file).
    bool Word(std::string* word) {
        bool ok;
        if (m_wide) {
            WCHAR buffer[kWordChars];
            ok = m_dialog.ReadWordW(m_file, buffer, kWordChars);
            *word = win32::WideToAnsi(buffer);
        } else {
            char buffer[kWordChars];
            ok = m_dialog.ReadWordA(m_file, buffer, kWordChars);
            *word = buffer;
        }
        return ok;
    }
    std::string Rest() {
        if (m_wide) {
            WCHAR buffer[kRestChars];
            if (!m_dialog.ReadStatementRestW(m_file, buffer, kRestChars)) return std::string();
            return win32::WideToAnsi(buffer);
        }
        char buffer[kRestChars];
        if (!m_dialog.ReadStatementRestA(m_file, buffer, kRestChars)) return std::string();
        return buffer;
    }

private:
    CDIBDialog& m_dialog;
    FILE* m_file;
    bool m_wide;
};

bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// A picture path as written in the script: "\\" stands for one backslash.
std::u16string PathFromScript(const std::u16string& text) {
    std::u16string path;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'\\') ++i;
        path += text[i];
    }
    return path;
}

struct DluRect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

class TemplateBuilder {
public:
    TemplateBuilder(CDIBDialog& dialog, ScriptInput& in) : m_dialog(dialog), m_in(in) {}

    // Runs the statement of keyword; false when the word is no statement keyword.
    bool Statement(const std::string& keyword) {
        if (keyword == "LTEXT") return TextStatement(0);
        if (keyword == "CTEXT") return TextStatement(1);
        if (keyword == "RTEXT") return TextStatement(2);
        if (keyword == "PUSHBUTTON" || keyword == "DEFPUSHBUTTON") return ButtonStatement();
        if (keyword == "EDITTEXT") return Simple(new CDIBEdit(&m_dialog));
        if (keyword == "GROUPBOX") return GroupBoxStatement();
        if (keyword == "LISTBOX") return ListBoxStatement();
        if (keyword == "SCROLLBAR") return ScrollBarStatement();
        if (keyword == "CONTROL") return ControlStatement();
        return false;
    }

private:
    bool Rect(DluRect* r) {
        m_in.Short(&r->x);
        m_in.Short(&r->y);
        m_in.Short(&r->w);
        m_in.Short(&r->h);
        return m_in.CommaFollows();
    }

    void Place(CDIBControl* control, const std::string& id, const DluRect& r) {
        control->SetName(id.c_str());
        control->SetDluPos(r.x, r.y);
        control->SetDluSize(r.w, r.h);
        m_dialog.LayoutControl(control);
        m_dialog.AddControl(control);
    }

    bool TextStatement(int32_t alignment) {
        std::u16string text;
        std::string id;
        DluRect r;
        m_in.Quoted(&text);
        m_in.Word(&id);
        Rect(&r);
        CDIBText* control = new CDIBText(&m_dialog);
        control->SetAlignment(alignment);
        control->SetLarge(m_dialog.IsLarge());
        Place(control, id, r);
        control->SetText(text.c_str());
        return true;
    }

    bool ButtonStatement() {
        std::u16string text;
        std::string id;
        DluRect r;
        m_in.Quoted(&text);
        m_in.Word(&id);
        const bool styles = Rect(&r);
        CDIBButton* control = new CDIBButton(&m_dialog);
        control->SetAlignment(1);
        Place(control, id, r);
        control->SetText(text.c_str());
        if (styles) {
            const std::string rest = m_in.Rest();
            if (Contains(rest, "BS_LEFT"))
                control->SetAlignment(0);
            else if (Contains(rest, "BS_RIGHT"))
                control->SetAlignment(2);
            else if (Contains(rest, "BS_CENTER"))
                control->SetAlignment(1);
        } else {
            g_Journal.Writef(JL_ERROR, u"Error: Bad Parameters: Button Id='%hs' Text='%s' Pos=(%d,%d) ", id.c_str(),
                             text.c_str(), control->GetX(), control->GetY());
        }
        return true;
    }

    bool Simple(CDIBControl* control) {
        std::string id;
        DluRect r;
        m_in.Word(&id);
        Rect(&r);
        Place(control, id, r);
        return true;
    }

    bool GroupBoxStatement() {
        std::u16string text;  // a group box shows no text
        m_in.Quoted(&text);
        return Simple(new CDIBGroupBox(&m_dialog));
    }

    bool ListBoxStatement() {
        std::string id;
        DluRect r;
        m_in.Word(&id);
        const bool styles = Rect(&r);
        CDIBListBox* list = new CDIBListBox(&m_dialog);
        Place(list, id, r);
        if (!styles || !Contains(m_in.Rest(), "WS_VSCROLL")) return true;
        CDIBScrollBar* bar = new CDIBScrollBar(&m_dialog);
        bar->SetName((id + "_VS").c_str());
        bar->SetPos(list->GetX() + list->GetWidth(), list->GetY());
        bar->SetSize(m_dialog.IsLarge() ? 48 : 24, list->GetHeight());
        bar->SetDluPos(m_dialog.PixelToDluX(bar->GetX()), m_dialog.PixelToDluY(bar->GetY()));
        bar->SetDluSize(m_dialog.PixelToDluX(bar->GetWidth()), m_dialog.PixelToDluY(bar->GetHeight()));
        m_dialog.AddControl(bar);
        list->SetScrollBar(bar);
        return true;
    }

    bool ScrollBarStatement() {
        std::string id, style;
        DluRect r;
        m_in.Word(&id);
        const bool styles = Rect(&r);
        if (styles) m_in.Word(&style);
        CDIBScrollBar* bar = new CDIBScrollBar(&m_dialog);
        bar->SetVertical(Contains(style, "SBS_VERT"));
        Place(bar, id, r);
        return true;
    }

    bool ControlStatement() {
        std::u16string text, className;
        std::string id, style;
        DluRect r;
        m_in.Quoted(&text);
        m_in.Word(&id);
        m_in.Quoted(&className);
        m_in.Word(&style);  // only the first word of the style expression counts
        CDIBControl* control = nullptr;
        CDIBImage* image = nullptr;
        if (className == u"Button") {
            if (Contains(style, "BS_AUTOCHECKBOX"))
                control = new CDIBCheckBox(&m_dialog);
            else if (Contains(style, "BS_AUTORADIOBUTTON"))
                control = new CDIBRadioButton(&m_dialog);
            if (control) control->SetText(text.c_str());
        } else if (className == u"msctls_progress32") {
            control = new CDIBProgress(&m_dialog);
        } else if (className == u"msctls_trackbar32") {
            control = new CDIBSlider(&m_dialog);
        } else if (className == u"Static") {
            if (Contains(style, "SS_BITMAP")) {
                image = new CDIBImage(&m_dialog, true);
                image->SetEnabled(false);
                image->SetTabStop(false);
            }
        } else if (className == u"AifImage") {
            const bool disabled = Contains(style, "WS_DISABLED");
            image = new CDIBImage(&m_dialog, disabled);
            image->SetTabStop(Contains(style, "WS_TABSTOP"));
            image->SetEnabled(!disabled);
        }
        if (image) {
            control = image;
            if (!text.empty() && !image->LoadFile(PathFromScript(text).c_str(), nullptr)) {
                delete image;
                return true;
            }
        }
        if (!control) return true;
        Rect(&r);
        Place(control, id, r);
        return true;
    }

    CDIBDialog& m_dialog;
    ScriptInput& m_in;
};

}  // namespace

bool CDIBDialog::Init(const WCHAR* scriptPath, const char* dialogName, CDIBSkin* skin, bool large) {
    if (!scriptPath || !*scriptPath || !dialogName || !*dialogName || strlen(dialogName) >= 116 || !skin) return false;
    m_bLarge = large;
    m_pSkin = skin;
    SetName(dialogName);
    DeleteControls();

    FILE* file = fopen(win32::ToPosixPath(scriptPath).c_str(), "rb");
    if (!file) {
        g_Journal.Writef(JL_CRITICAL, u"%s Unable to Find or Open resource file '%s'", kInitFailed, scriptPath);
        return false;
    }
    unsigned char head[20];
    const size_t headBytes = fread(head, 1, sizeof head, file);
    const bool wide = LooksLikeUtf16(head, headBytes);
    fseek(file, 0, SEEK_SET);

    ScriptInput in(*this, file, wide);
    const std::string pattern = std::string(dialogName) + " DIALOG";
    if (!in.Seek(pattern)) {
        g_Journal.Writef(JL_ERROR, u"%s Unable to find dialog '%hs' in resource file '%s'", kInitFailed,
                         pattern.c_str(), scriptPath);
        fclose(file);
        return false;
    }

    int32_t x = 0, y = 0, width = 0, height = 0;
    in.Short(&x);  // the manager places the dialog
    in.Short(&y);
    in.Short(&width);
    in.Short(&height);
    if (in.Seek("FONT ")) {
        int32_t pointSize = 0;
        std::u16string face;
        if (in.Short(&pointSize)) m_nPointSize = pointSize;
        if (in.Quoted(&face)) m_strFontFace = face;
    }
    AdjustDialogSize(width, height);

    if (in.Seek("BEGIN")) {
        TemplateBuilder builder(*this, in);
        std::string word;
        while (in.Word(&word) && word != "END") builder.Statement(word);
    }

    for (CDIBControl* control : m_Controls) {
        if (control->IsTabStop()) {
            control->SetFocused(true);
            break;
        }
    }
    fclose(file);
    m_bNeedsPaint = true;
    return true;
}
