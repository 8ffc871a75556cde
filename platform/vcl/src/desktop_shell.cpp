#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vcl/Shell.h"
#include "win32/path.h"
#include "win32/utf.h"

namespace vcl {

namespace {

bool LaunchUri(const std::string& uri, std::string& error) {
    GError* failure = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &failure)) return true;
    error = failure ? failure->message : "no handler";
    g_clear_error(&failure);
    return false;
}

}  // namespace

bool DesktopShell::Open(const std::u16string& file, const std::u16string& parameters, const std::u16string& folder,
                        std::string& error) {
    if (file.empty()) {
        error = "no file";
        return false;
    }
    if (LooksLikeUri(file)) return LaunchUri(win32::Utf16ToUtf8(file), error);

    const std::string path = win32::ToPosixPath(file);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = "not found: " + path;
        return false;
    }
    if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) {
        GFile* g = g_file_new_for_path(path.c_str());
        char* uri = g_file_get_uri(g);
        bool ok = LaunchUri(uri, error);
        g_free(uri);
        g_object_unref(g);
        return ok;
    }

    std::vector<std::string> args{path};
    for (const std::u16string& a : SplitParameters(parameters)) args.push_back(win32::Utf16ToUtf8(a));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string workDir = folder.empty() ? std::string() : win32::ToPosixPath(folder);
    GPid pid = 0;
    GError* failure = nullptr;
    if (!g_spawn_async(workDir.empty() ? nullptr : workDir.c_str(), argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                       nullptr, nullptr, &pid, &failure)) {
        error = failure ? failure->message : "cannot start";
        g_clear_error(&failure);
        return false;
    }
    g_child_watch_add(
        pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
    return true;
}

}  // namespace vcl
