// A skin archive loaded the way the program loads one: the archive library from the "dlls" folder beside
// the program finds skin.ini and every picture, the image library decodes each into the program's own
// bitmaps. Then what a dialog uses: every style's pictures (sizes and every pixel, within the skin's pixel
// total), the slot table, the ticks, and a few draws.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DIBSkin.h"
#include "gdi/bitmaps.h"
#include "win32/modules.h"
#include "win32/system.h"

namespace {

CPNGFileManager* g_images = nullptr;
CCofferManager* g_archives = nullptr;

// The pixels a skin may hold in all its pictures.
const uint64_t kSkinPixels = uint64_t(4096) * 4096;

// Every pixel of a loaded picture is read; an empty one has no bits. Returns its pixel count.
uint64_t TouchPicture(const PNGImageRecord& picture) {
    if (!picture.bitmap) {
        if (picture.bits || picture.width || picture.height) abort();
        return 0;
    }
    if (!picture.bits || picture.width < 1 || picture.height < 1 || picture.width > PICTAVO_MAX_DIMENSION ||
        picture.height > PICTAVO_MAX_DIMENSION)
        abort();
    const size_t bytes = static_cast<size_t>(picture.width) * picture.height * 4;
    for (size_t i = 0; i < bytes; i += 4) {
        const BYTE alpha = picture.bits[i + 3];
        if (picture.bits[i] > alpha || picture.bits[i + 1] > alpha || picture.bits[i + 2] > alpha)
            abort();  // colours are premultiplied
    }
    return uint64_t(picture.width) * picture.height;
}

void Draw(CDIBSkin& skin) {
    HDC scratch = CreateCompatibleDC(nullptr);
    HDC dest = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = gdi::TopDownDibInfo(40, 24);
    void* pixels = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!scratch || !dest || !target) abort();
    HGDIOBJ old = SelectObject(dest, target);
    for (int32_t slot = 0; slot < DIBSLOT_COUNT; slot += 3) {
        skin.SetPartsMode(slot % 3);
        skin.DrawRect(scratch, slot, dest, 2, 1, 36, 22, (slot & 1) != 0, 200);
    }
    for (int32_t state = 0; state < 8; ++state)
        skin.DrawTick(state & 1, state & 2, state & 4, state == 3, dest, 1, 1, 30, 20, state & 1, 255);
    SelectObject(dest, old);
    DeleteObject(target);
    DeleteDC(dest);
    DeleteDC(scratch);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    win32::SetBeepHook([](DWORD, DWORD) {});  // a skin without skin.ini sounds falling beeps
    WCHAR program[4096] = {};
    const DWORD n = GetModuleFileNameW(nullptr, program, 4096);
    std::u16string dlls(program, n);
    const size_t slash = dlls.find_last_of(u"\\/");
    if (n == 0 || slash == std::u16string::npos) abort();
    dlls.resize(slash + 1);
    dlls += u"dlls";
    // Kept for the whole run: the program binds them once, and an unloaded library takes its coverage with it.
    g_images = new CPNGFileManager;
    g_archives = new CCofferManager;
    if (!g_images->Init(dlls.c_str()) || !g_archives->Init(dlls.c_str())) {
        std::fprintf(stderr, "skin_load_fuzz: the libraries are not in the dlls folder beside the program\n");
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/skin_load_fuzz." + std::to_string(getpid()) + ".skin";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const std::u16string widePath(path.begin(), path.end());
    CDIBSkin skin;
    if (skin.Load(widePath.c_str(), (size & 1) != 0, g_images, g_archives)) {
        const int32_t count = skin.GetRectStyleCount();
        if (count < 1) abort();
        uint64_t pixels = 0;
        for (int32_t s = 0; s < count; ++s) {
            const DIBRectStyle* style = skin.GetRectStyle(s);
            if (!style) abort();
            for (const PNGImageRecord& part : style->parts) pixels += TouchPicture(part);
        }
        for (int32_t slot = 0; slot < DIBSLOT_COUNT; ++slot) {
            const int32_t style = skin.GetSlotStyle(slot);
            if (style < -1 || style >= count) abort();
            if (skin.GetLeftEdgeWidth(slot) < 0 || skin.GetTopEdgeHeight(slot) < 0) abort();
        }
        for (int32_t i = 0; i < DIB_TICK_COUNT; ++i)
            pixels += TouchPicture(skin.GetTick(false, i)) + TouchPicture(skin.GetTick(true, i));
        if (pixels > kSkinPixels) abort();
        Draw(skin);
    }
    std::remove(path.c_str());
    return 0;
}
