#include "launcher/UninstallCommand.h"

namespace launcher {

namespace {

// Text between the first two double quotes ("\"" never appears inside a double-byte character).
bool QuotedText(const vcl::AnsiString& s, vcl::AnsiString& inside, size_t& after) {
    size_t first = s.find('"');
    if (first == vcl::AnsiString::npos) return false;
    size_t second = s.find('"', first + 1);
    if (second == vcl::AnsiString::npos) return false;
    inside = s.substr(first + 1, second - first - 1);
    after = second + 1;
    return true;
}

}  // namespace

UninstallCommand ParseUninstallString(TSetupKind setupKind, const vcl::AnsiString& s) {
    UninstallCommand command;
    if (setupKind == TSetupKind::Version2008) {
        size_t after = 0;
        if (!s.empty() && QuotedText(s, command.path, after))
            command.args = vcl::Trim(std::string_view(s).substr(after));
        command.enablingFile = command.path;
        return command;
    }
    size_t blank = s.find(' ');
    command.path = s.substr(0, blank);
    if (blank != vcl::AnsiString::npos) command.args = vcl::Trim(std::string_view(s).substr(blank + 1));
    size_t after = 0;
    QuotedText(command.args, command.enablingFile, after);
    return command;
}

}  // namespace launcher
