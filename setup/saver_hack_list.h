// The screensaver's line in the screensaver host's hack list: the "programs:" resource of ~/.xscreensaver,
// whose entries are continuation lines ending in "\n\". Our line is known again by its label,
// "NereoDesk Aquarium".
#pragma once

#include <string>

namespace saverhack {

inline constexpr char kLabel[] = "\"NereoDesk Aquarium\"";

// The entry for the program: an OpenGL hack with its label, drawing into the host's window.
inline std::string EntryFor(const std::string& program) {
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '\\' || c == '$' || c == '`') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return std::string("GL: ") + kLabel + " " + quoted + " --root";
}

inline bool IsOurLine(const std::string& line) { return line.find(kLabel) != std::string::npos; }

// The file without our entry.
inline std::string RemoveEntry(const std::string& file) {
    std::string out;
    size_t pos = 0;
    while (pos < file.size()) {
        size_t end = file.find('\n', pos);
        std::string line = file.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? file.size() : end + 1;
        if (IsOurLine(line)) {
            // Ours was the last entry: the line before it no longer continues.
            const bool continues = !line.empty() && line.back() == '\\';
            if (!continues && !out.empty()) {
                size_t last = out.size() - 1;  // the '\n' of the previous line
                if (last > 0 && out[last - 1] == '\\') out.erase(last - 1, 1);
            }
            continue;
        }
        out += line;
        if (end != std::string::npos) out += "\n";
    }
    return out;
}

// The file with our entry as the first of the hack list (an earlier entry of ours replaced); a file without
// a "programs:" resource gets one. The rest of the file is kept as it is.
inline std::string AddEntry(const std::string& original, const std::string& entry) {
    const std::string file = RemoveEntry(original);
    std::string out;
    bool added = false;
    size_t pos = 0;
    while (pos < file.size()) {
        size_t end = file.find('\n', pos);
        std::string line = file.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? file.size() : end + 1;
        if (!added && line.rfind("programs:", 0) == 0) {
            added = true;
            std::string head = line;
            const bool continues = !head.empty() && head.back() == '\\';
            if (!continues) {
                // The resource's value sits on this line alone: it becomes the line after ours.
                std::string rest = head.substr(9);
                size_t first = rest.find_first_not_of(" \t");
                out += "programs:\t\t\\\n";
                if (first == std::string::npos) {
                    out += "\t\t" + entry + " \\n\n";
                } else {
                    out += "\t\t" + entry + " \\n\\\n";
                    out += "\t\t" + rest.substr(first) + "\n";
                }
                continue;
            }
            out += head + "\n";
            out += "\t\t" + entry + " \\n\\\n";
            continue;
        }
        out += line + "\n";
    }
    if (!added) {
        if (!out.empty() && out.back() != '\n') out += "\n";
        out += "programs:\t\t\\\n\t\t" + entry + " \\n\n";
    }
    return out;
}

}  // namespace saverhack
