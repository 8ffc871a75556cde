// dlgrender <program folder> <script.rc> <dialog name> <skin archive> <picture.png> [--large] [--opaque]
//           [--input <file>]
// Builds one dialog of a resource script with a skin through the dialog toolkit, replays a short input
// script on it as the frame would deliver it (one repaint per line), and saves the dialog's surface as a
// PNG. Dialogs are painted with per-pixel alpha as for the overlay; --opaque paints them without. The
// program folder becomes the working directory, so that "dlls", "Help" and "art" are found as in the
// program. Input lines (coordinates in surface pixels, "#" starts a comment):
//   move X Y | down X Y [left|right|middle] | up X Y [left|right|middle] | click X Y | wheel X Y DELTA
//   key VK | char TEXT | text NAME TEXT | value NAME N | range NAME MIN MAX VALUE | float NAME F
//   page NAME FILE | msg NAME MSG [A [B [C]]] | show NAME 0|1 | enable NAME 0|1 | focus NAME
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CofferManager.h"
#include "DIBDialogControl.h"
#include "DIBSkin.h"
#include "PNGFileManager.h"
#include "gdi/gdi.h"
#include "skin_files.h"
#include "win32/utf.h"
#include "win32/win32.h"

namespace {

// Renders one skinned dialog off screen and writes its pixels to a PNG, after optional scripted
// input. main parses the arguments into Options, enters the program folder, loads the libraries
// and the skin, and creates the dialog through CDIBDialogControl. Replay turns each input line
// into calls on that manager, with a repaint after each line so that the next one meets an
// up-to-date dialog. WritePng copies the final surface. The exit status is 0 on success, 1 on a
// failure and 2 for wrong arguments.
struct Options {
    std::filesystem::path programDir, script, skin, output, input;
    std::string dialog;
    bool large = false;
    bool alpha = true;
};

// Sorts the arguments into switches, which may stand anywhere, and exactly five positional values.
// Paths are made absolute here because main changes the working directory afterwards, which would
// redirect relative ones.
bool ParseArguments(int argc, char** argv, Options* options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--large") {
            options->large = true;
        } else if (arg == "--opaque") {
            options->alpha = false;
        } else if (arg == "--input" && i + 1 < argc) {
            // Takes the next argument as the file. An --input in last place fails the bounds test
            // and is rejected below as an unknown switch.
            options->input = std::filesystem::absolute(argv[++i]);
        } else if (arg.rfind("--", 0) == 0) {
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 5) return false;
    options->programDir = std::filesystem::absolute(positional[0]);
    options->script = std::filesystem::absolute(positional[1]);
    options->dialog = positional[2];
    options->skin = std::filesystem::absolute(positional[3]);
    options->output = std::filesystem::absolute(positional[4]);
    return true;
}

// Any other word, including the empty one left when a line names no button, means the left button
// (0).
int32_t ButtonOf(const std::string& word) {
    if (word == "right") return 1;
    if (word == "middle") return 2;
    return 0;
}

// Drops the spaces before the text but keeps inner and trailing ones. Nothing left gives an empty
// string, so "text NAME" alone sets an empty text.
std::string RestOfLine(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    const size_t start = rest.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : rest.substr(start);
}

// Holds only a reference to the manager, which must outlive it, and the id of the one dialog that
// the lines act on.
class Replay {
public:
    Replay(CDIBDialogControl& manager, int32_t id) : m_manager(manager), m_id(id) {}

    // One input line; false (with a message) for a line that cannot be read.
    bool Line(const std::string& line, int number) {
        std::istringstream in(line);
        std::string verb;
        // Blank lines and comments succeed without doing anything.
        if (!(in >> verb) || verb[0] == '#') return true;
        // -1 stands for "no code"; the mouse calls may replace it, and only then is a line printed
        // at the end.
        int32_t code = -1;
        // The manager takes screen coordinates while the script uses surface pixels. With the
        // dialog at (40, 30), "move 5 6" becomes (45, 36). The position is read anew for each
        // line, so a dialog that has moved is still hit correctly.
        const int32_t dx = m_manager.GetDialog(m_id)->GetScreenX(), dy = m_manager.GetDialog(m_id)->GetScreenY();
        int32_t x = 0, y = 0;
        std::string name;
        if (verb == "move" || verb == "down" || verb == "up" || verb == "click" || verb == "wheel") {
            if (!(in >> x >> y)) return Bad(line, number);
            x += dx;
            y += dy;
        }
        if (verb == "move") {
            m_manager.OnMouseMove(x, y, &code);
        } else if (verb == "down" || verb == "up") {
            std::string button;
            in >> button;
            if (verb == "down")
                m_manager.OnMouseDown(x, y, ButtonOf(button), &code);
            else
                m_manager.OnMouseUp(x, y, ButtonOf(button), &code);
        } else if (verb == "click") {
            // The pointer is moved first, so the press arrives at a control that has already seen
            // the mouse. All three calls share one code, so a click prints at most one.
            m_manager.OnMouseMove(x, y, &code);
            m_manager.OnMouseDown(x, y, 0, &code);
            m_manager.OnMouseUp(x, y, 0, &code);
        } else if (verb == "wheel") {
            int32_t delta = 0;
            if (!(in >> delta)) return Bad(line, number);
            m_manager.OnMouseWheel(x, y, delta, &code);
        } else if (verb == "key") {
            uint32_t vk = 0;
            // Read as a decimal number: Enter is 13.
            if (!(in >> vk)) return Bad(line, number);
            m_manager.OnKeyDown(vk);
        } else if (verb == "char") {
            // One call for each UTF-16 unit, so a character beyond U+FFFF arrives as two
            // surrogates.
            for (char16_t ch : win32::Utf8ToUtf16(RestOfLine(in))) m_manager.OnChar(ch);
        } else if (verb == "text") {
            if (!(in >> name)) return Bad(line, number);
            const std::u16string text = win32::Utf8ToUtf16(RestOfLine(in));
            if (!m_manager.SetControlText(m_id, name.c_str(), text.c_str())) return Missing(name, number);
        } else if (verb == "value") {
            int32_t value = 0;
            if (!(in >> name >> value)) return Bad(line, number);
            m_manager.SetControlValue(m_id, name.c_str(), value);
        } else if (verb == "range") {
            int32_t min = 0, max = 0, value = 0;
            if (!(in >> name >> min >> max >> value)) return Bad(line, number);
            m_manager.SetControlRange(m_id, name.c_str(), min, max, value);
        } else if (verb == "float") {
            float value = 0;
            if (!(in >> name >> value)) return Bad(line, number);
            m_manager.SetControlFloat(m_id, name.c_str(), value);
        } else if (verb == "page") {
            std::string file;
            if (!(in >> name >> file)) return Bad(line, number);
            // A named variable, because the message carries a bare pointer to its characters,
            // which must stay valid during the call.
            const std::u16string page = win32::Utf8ToUtf16(file);
            m_manager.SendDibMessage(m_id, name.c_str(), EDibMsg_Text_LoadHelpPage,
                                     reinterpret_cast<DIBARG>(page.c_str()), -1, -1);
        } else if (verb == "msg") {
            // Arguments left out keep -1, since reading at the end of the line leaves the
            // variables untouched. "msg NAME 5 7" sends 7, -1, -1.
            long long msg = 0, a = -1, b = -1, c = -1;
            if (!(in >> name >> msg)) return Bad(line, number);
            in >> a >> b >> c;
            m_manager.SendDibMessage(m_id, name.c_str(), static_cast<int32_t>(msg), static_cast<DIBARG>(a),
                                     static_cast<DIBARG>(b), static_cast<DIBARG>(c));
        } else if (verb == "show" || verb == "enable") {
            int on = 1;
            if (!(in >> name >> on)) return Bad(line, number);
            const bool ok = verb == "show" ? m_manager.ShowControl(m_id, name.c_str(), on != 0)
                                           : m_manager.EnableControl(m_id, name.c_str(), on != 0);
            if (!ok) return Missing(name, number);
        } else if (verb == "focus") {
            if (!(in >> name)) return Bad(line, number);
            if (!m_manager.SetControlFocus(m_id, name.c_str(), true)) return Missing(name, number);
        } else {
            return Bad(line, number);
        }
        if (code != -1) std::printf("line %d: code %d\n", number, code);
        return true;
    }

private:
    // Returns false so that Line can report and fail in one statement; Missing does the same.
    static bool Bad(const std::string& line, int number) {
        std::fprintf(stderr, "dlgrender: input line %d not understood: %s\n", number, line.c_str());
        return false;
    }
    static bool Missing(const std::string& name, int number) {
        std::fprintf(stderr, "dlgrender: input line %d: no control '%s'\n", number, name.c_str());
        return false;
    }

    CDIBDialogControl& m_manager;
    int32_t m_id;
};

bool WritePng(const CDIBDialog& dialog, const std::filesystem::path& path) {
    skins::RgbaImage image;
    image.width = dialog.GetSurfaceWidth();
    image.height = dialog.GetSurfaceHeight();
    // The cast comes first so that the product is computed in size_t and not in 32 bits.
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    // GDI may batch drawing calls; flushing completes them before the pixels are read directly.
    GdiFlush();
    const BYTE* pixels = dialog.GetPixels();
    for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i) {
        // The surface stores blue, green, red; PNG wants red, green, blue. Bytes 10 20 30 become
        // 30 20 10, followed by an opaque 255. The rows are read as one run, which works because
        // four-byte pixels need no padding at the row ends.
        image.rgba[i * 4 + 0] = pixels[i * 4 + 2];
        image.rgba[i * 4 + 1] = pixels[i * 4 + 1];
        image.rgba[i * 4 + 2] = pixels[i * 4 + 0];
        image.rgba[i * 4 + 3] = 255;  // the toolkit leaves the fourth byte unused
    }
    std::string error;
    if (!skins::WriteFileAtomically(path, skins::EncodePng(image), error)) {
        std::fprintf(stderr, "dlgrender: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: dlgrender <program folder> <script.rc> <dialog name> <skin archive> <picture.png> "
                     "[--large] [--opaque] [--input <file>]\n");
        return 2;
    }
    std::error_code ec;
    // Must come before the Init calls, which look for "dlls" relative to the working directory.
    std::filesystem::current_path(options.programDir, ec);
    if (ec) {
        std::fprintf(stderr, "dlgrender: cannot enter %s\n", options.programDir.string().c_str());
        return 1;
    }

    CPNGFileManager images;
    CCofferManager coffer;
    if (!images.Init(u"dlls") || !coffer.Init(u"dlls")) {
        std::fprintf(stderr, "dlgrender: the image and archive libraries are not in %s/dlls\n",
                     options.programDir.string().c_str());
        return 1;
    }
    // Declared after the image and archive managers whose addresses it is given, so it is
    // destroyed before them.
    CDIBSkin skin;
    if (!skin.Load(win32::Utf8ToUtf16(options.skin.string()).c_str(), false, &images, &coffer)) {
        std::fprintf(stderr, "dlgrender: cannot load the skin %s\n", options.skin.string().c_str());
        return 1;
    }

    int status = 0;
    {
        // The inner scope ends the manager, and the dialog with it, before the skin that the
        // dialog was created with.
        CDIBDialogControl manager;
        const int32_t id = manager.CreateDialogFromScript(win32::Utf8ToUtf16(options.script.string()).c_str(),
                                                          options.dialog.c_str(), &skin, false, options.large);
        // A negative id means that no dialog was created, so the id must not be used past this
        // point.
        if (id < 0) {
            std::fprintf(stderr, "dlgrender: no dialog '%s' in %s\n", options.dialog.c_str(),
                         options.script.string().c_str());
            return 1;
        }
        manager.ShowDialog(id, 0.0f);
        DialogEntry* entry = manager.GetDialogEntry(id);
        manager.RenderDialog(entry, options.alpha, nullptr, true, nullptr);

        if (!options.input.empty()) {
            std::ifstream in(options.input);
            if (!in) {
                std::fprintf(stderr, "dlgrender: cannot read %s\n", options.input.string().c_str());
                return 1;
            }
            Replay replay(manager, id);
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                // getline removes only the line feed; this removes the carriage return of a file
                // with CRLF line ends.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                // Blank and comment lines are counted too, so the numbers in messages match the
                // file. The first bad line ends the run before a picture is written.
                if (!replay.Line(line, ++number)) return 1;
                manager.RenderDialog(entry, options.alpha, nullptr, false, nullptr);
            }
        }
        // Also runs without an input file, so the picture is always taken from a fresh repaint.
        manager.RenderDialog(entry, options.alpha, nullptr, false, nullptr);
        if (!WritePng(*manager.GetDialog(id), options.output)) status = 1;
    }
    return status;
}
