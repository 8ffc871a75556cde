#include "unsupported.h"

#include <mutex>
#include <set>
#include <vector>

#include "d3d9/layer.h"

#include "win32/debug.h"
#include "win32/utf.h"

namespace d3d9impl {

namespace {

std::mutex g_lock;
std::set<std::string>& Reported() {
    static std::set<std::string> reported;
    return reported;
}
std::vector<std::string>& InOrder() {
    static std::vector<std::string> order;
    return order;
}

}  // namespace

void ReportUnsupported(const std::string& what) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!Reported().insert(what).second) return;
        InOrder().push_back(what);
    }
    win32::ReportFromLayer(win32::LayerReportLevel::Warning,
                           win32::Utf8ToUtf16("Direct3D layer: not supported: " + what));
}


}  // namespace d3d9impl

namespace d3d9 {

std::vector<std::string> UnsupportedUses() {
    std::lock_guard<std::mutex> guard(d3d9impl::g_lock);
    return d3d9impl::InOrder();
}

}  // namespace d3d9
