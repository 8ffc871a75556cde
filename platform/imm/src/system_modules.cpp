// The system folder and the two modules the layer provides in it: "imm32.dll" and "version.dll".
#include <cstring>
#include <string>

#include "imm/imm.h"
#include "imm_internal.h"
#include "win32/modules.h"
#include "win32/utf.h"

namespace {

constexpr char kSystemFolder[] = "C:\\Windows\\System32";

template <typename F>
FARPROC Proc(F* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

FARPROC Imm32Export(const char* name) {
    using namespace imm::detail;
    static const struct {
        const char* name;
        FARPROC proc;
    } kExports[] = {
        {"ImmLockIMC", Proc(&LockIMC)},
        {"ImmUnlockIMC", Proc(&UnlockIMC)},
        {"ImmLockIMCC", Proc(&LockIMCC)},
        {"ImmUnlockIMCC", Proc(&UnlockIMCC)},
        {"ImmDisableTextFrameService", Proc(&DisableTextFrameService)},
        {"ImmGetCompositionStringW", Proc(&GetCompositionStringW)},
        {"ImmGetCandidateListW", Proc(&GetCandidateListW)},
        {"ImmGetContext", Proc(&GetContext)},
        {"ImmReleaseContext", Proc(&ReleaseContext)},
        {"ImmAssociateContext", Proc(&AssociateContext)},
        {"ImmGetOpenStatus", Proc(&GetOpenStatus)},
        {"ImmSetOpenStatus", Proc(&SetOpenStatus)},
        {"ImmGetConversionStatus", Proc(&GetConversionStatus)},
        {"ImmGetDefaultIMEWnd", Proc(&GetDefaultIMEWnd)},
        {"ImmGetIMEFileNameA", Proc(&GetIMEFileNameA)},
        {"ImmGetVirtualKey", Proc(&GetVirtualKey)},
        {"ImmNotifyIME", Proc(&NotifyIME)},
        {"ImmSetConversionStatus", Proc(&SetConversionStatus)},
        {"ImmSimulateHotKey", Proc(&SimulateHotKey)},
        {"ImmIsIME", Proc(&IsIME)},
        {"ImmSetCandidateWindow", Proc(&SetCandidateWindow)},
    };
    for (const auto& e : kExports)
        if (std::strcmp(e.name, name) == 0) return e.proc;
    return nullptr;
}

FARPROC VersionExport(const char* name) {
    using namespace imm::detail;
    if (std::strcmp(name, "VerQueryValueA") == 0) return Proc(&VerQueryValueA);
    if (std::strcmp(name, "GetFileVersionInfoA") == 0) return Proc(&GetFileVersionInfoA);
    if (std::strcmp(name, "GetFileVersionInfoSizeA") == 0) return Proc(&GetFileVersionInfoSizeA);
    return nullptr;
}

// GetSystemDirectoryA is what reaches the modules first, so they are registered from this file.
const bool kRegistered = [] {
    imm::RegisterSystemModules();
    return true;
}();

}  // namespace

void imm::RegisterSystemModules() {
    win32::RegisterInProcessModule(SystemModulePath(u"imm32.dll"), &Imm32Export);
    win32::RegisterInProcessModule(SystemModulePath(u"version.dll"), &VersionExport);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
    (void)kRegistered;
    const UINT length = UINT(sizeof kSystemFolder - 1);
    if (!buffer || size <= length) return length + 1;
    std::memcpy(buffer, kSystemFolder, length + 1);
    return length;
}

std::u16string imm::SystemModulePath(const char16_t* fileName) {
    return win32::Utf8ToUtf16(kSystemFolder) + u"\\" + fileName;
}
