// Seeds for the registry text target: files as the registry writes them, with every value type, nested
// keys and names that need escapes, in UTF-16 and as UTF-8 text.
#include <cstdio>
#include <string>

#include "registry_text.h"

using namespace win32::reg;

namespace {

void Write(const std::string& folder, const char* name, const std::string& bytes) {
    FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

Value Make(std::u16string name, DWORD type, std::string bytes) {
    return Value{std::move(name), type, std::vector<BYTE>(bytes.begin(), bytes.end())};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string folder = argv[1];
    Key root;
    Key& app = root.AddSubkey(u"Software").AddSubkey(u"Coralline").AddSubkey(u"Aquarium");
    app.values.push_back(Make(u"", 1, std::string("d\0e\0f\0\0\0", 8)));
    app.values.push_back(Make(u"Path \"quoted\" \\ back", 1, std::string("C\0:\0\\\0\0\0", 8)));
    app.values.push_back(Make(u"Window", 4, std::string("\x20\x03\0\0", 4)));
    app.values.push_back(Make(u"Big", 11, std::string("\1\2\3\4\5\6\7\x08", 8)));
    app.values.push_back(Make(u"Raw", 3, std::string("\xff\0\x10", 3)));
    app.values.push_back(Make(u"Expand", 2, std::string("%\0X\0%\0\0\0", 8)));
    app.values.push_back(Make(u"List", 7, std::string("a\0\0\0b\0\0\0\0\0", 10)));
    app.AddSubkey(u"Empty key");
    app.AddSubkey(u"Caf\u00e9 \u65e5\u672c").values.push_back(Make(u"\u540d", 4, std::string("\0\0\0\x80", 4)));
    const std::string text = FormatRegText(root, u"HKEY_CURRENT_USER");
    Write(folder, "user.reg", text);
    // The same file as UTF-8 (only its ASCII part carried over), which is read too.
    std::string ascii;
    for (size_t i = 2; i + 1 < text.size(); i += 2) ascii += text[i + 1] == 0 ? text[i] : '?';
    Write(folder, "user-utf8.reg", ascii);
    return 0;
}
