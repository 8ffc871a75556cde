// Loading a skin from its archive, and the skin's tables.
#include "DIBSkin.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "Journal.h"
#include "SkinIni.h"
#include "win32/system.h"

namespace {

const char* const kPartSuffixes[DIBPART_COUNT] = {"_x.png", "_t.png",  "_rt.png", "_r.png", "_rb.png",
                                                  "_b.png", "_lb.png", "_l.png",  "_lt.png"};
const char* const kTickSuffixes[DIB_TICK_COUNT] = {"_on_i.png",  "_off_i.png", "_on_f.png",
                                                   "_off_f.png", "_on_p.png",  "_off_p.png"};
const char* const kSlotKeys[DIBSLOT_COUNT] = {
    "DialogStyle=",
    "ButtonStyleIdle=",
    "ButtonStyleFocus=",
    "ButtonStylePressed=",
    "EditStyle=",
    "ListBoxStyle=",
    "ListBoxStyleSelectionIdle=",
    "ListBoxStyleSelectionFocus=",
    "ScrollBarBack=",
    "ScrollBarThumb=",
    "ScrollBarThumbDrag=",
    "ProgressBack=",
    "ProgressBar=",
    "SliderBack=",
    "SliderThumb=",
    "SliderThumbFocus=",
    "SliderThumbDrag=",
    "GroupBox=",
};

// The style key is formed with three digits; more styles than that is a damaged skin.ini.
const int32_t kMaxRectStyles = 999;
// Room for a base name and the longest suffix.
const size_t kEntryNameSize = SKIN_INI_MAX_NAME + 1 + 16;
// All pictures of one skin together: a small archive may name one large picture in every style, and each
// copy would be loaded. The first picture past the total and all after it stay empty, undecoded.
const uint64_t kMaxSkinPixels = uint64_t(4096) * 4096;

void DeletePicture(PNGImageRecord& picture) {
    if (picture.bitmap) DeleteObject(picture.bitmap);
    picture = PNGImageRecord{};
}

// Colours times alpha, once, so that every draw is a plain premultiplied blend.
void Premultiply(PNGImageRecord& picture) {
    if (!picture.bits) return;
    const size_t count = static_cast<size_t>(picture.width) * picture.height;
    BYTE* p = picture.bits;
    for (size_t i = 0; i < count; ++i, p += 4) {
        const unsigned alpha = p[3];
        p[0] = static_cast<BYTE>(p[0] * alpha / 255);
        p[1] = static_cast<BYTE>(p[1] * alpha / 255);
        p[2] = static_cast<BYTE>(p[2] * alpha / 255);
    }
}

std::u16string Widen(const char* text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return std::u16string();
    std::u16string wide(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
}

void SoundFallingBeeps() {
    for (DWORD frequency = 750; frequency >= 550; frequency -= 10) Beep(frequency, 15);
}

}  // namespace

// What one load may still decode: the pixels left, and the entries that did not decode (each is tried once).
struct CDIBSkin::PictureBudget {
    uint64_t pixelsLeft;
    std::vector<DWORD> failedOffsets;
};

CDIBSkin::~CDIBSkin() { Clear(); }

void CDIBSkin::Clear() {
    for (int32_t s = 0; s < m_nRectStyleCount; ++s)
        for (PNGImageRecord& part : m_pRectStyles[s].parts) DeletePicture(part);
    delete[] m_pRectStyles;
    m_pRectStyles = nullptr;
    m_nRectStyleCount = 0;
    for (int32_t i = 0; i < DIB_TICK_COUNT; ++i) {
        DeletePicture(m_CheckBox[i]);
        DeletePicture(m_Radio[i]);
    }
    delete[] m_pSlotTable;
    m_pSlotTable = nullptr;
}

bool CDIBSkin::Load(const WCHAR* archivePath, bool tile, CPNGFileManager* imageManager,
                    CCofferManager* archiveManager) {
    Clear();
    std::unique_ptr<CPNGFileManager> ownImageManager;
    std::unique_ptr<CCofferManager> ownArchiveManager;
    if (!imageManager) {
        ownImageManager = std::make_unique<CPNGFileManager>();
        if (!ownImageManager->Init(u"dlls")) return false;
        imageManager = ownImageManager.get();
    }
    if (!archiveManager) {
        ownArchiveManager = std::make_unique<CCofferManager>();
        if (!ownArchiveManager->Init(u"dlls")) {
            g_Journal.Writef(JL_CRITICAL, u"ERROR: CCofferManager::Init(): Coffer DLL not found");
            return false;
        }
        archiveManager = ownArchiveManager.get();
    }

    char* text = nullptr;
    if (!LoadText(archivePath, archiveManager, &text)) return false;
    std::unique_ptr<char[]> textOwner(text);

    const int32_t count = ReadSkinIniNumber(text, "NumRectStyles=");
    if (count < 1 || count > kMaxRectStyles) {
        g_Journal.Writef(JL_CRITICAL, u"Missing/problem with skin archive '%s'", archivePath);
        g_Journal.Flush();
        return false;
    }
    m_pRectStyles = new DIBRectStyle[count]();
    m_nRectStyleCount = count;

    char key[32];
    char baseName[SKIN_INI_MAX_NAME + 1];
    char entryName[kEntryNameSize];
    PictureBudget budget{kMaxSkinPixels, {}};
    for (int32_t n = 1; n <= count; ++n) {
        std::snprintf(key, sizeof key, "%s%03d=", "RectStyle", n);
        ReadSkinIniWord(text, key, baseName, sizeof baseName);
        for (int32_t p = 0; p < DIBPART_COUNT; ++p) {
            std::snprintf(entryName, sizeof entryName, "%s%s", baseName, kPartSuffixes[p]);
            LoadPicture(imageManager, archiveManager, archivePath, entryName, &m_pRectStyles[n - 1].parts[p], true,
                        &budget);
        }
    }

    m_bTile = tile;

    m_pSlotTable = new int32_t[DIBSLOT_COUNT];
    for (int32_t slot = 0; slot < DIBSLOT_COUNT; ++slot) {
        const int32_t style = ReadSkinIniNumber(text, kSlotKeys[slot]);
        m_pSlotTable[slot] = (style >= 1 && style <= count) ? style - 1 : -1;
    }

    ReadSkinIniWord(text, "TickBox=", baseName, sizeof baseName);
    for (int32_t i = 0; i < DIB_TICK_COUNT; ++i) {
        std::snprintf(entryName, sizeof entryName, "%s%s", baseName, kTickSuffixes[i]);
        LoadPicture(imageManager, archiveManager, archivePath, entryName, &m_CheckBox[i], false, &budget);
    }
    ReadSkinIniWord(text, "RadioButton=", baseName, sizeof baseName);
    for (int32_t i = 0; i < DIB_TICK_COUNT; ++i) {
        std::snprintf(entryName, sizeof entryName, "%s%s", baseName, kTickSuffixes[i]);
        LoadPicture(imageManager, archiveManager, archivePath, entryName, &m_Radio[i], false, &budget);
    }
    return true;
}

bool CDIBSkin::LoadText(const WCHAR* archivePath, CCofferManager* archiveManager, char** text) {
    DWORD size = 0;
    const DWORD offset = archiveManager->GetFileOffset("skin.ini", archivePath, &size);
    if (offset == COFFER_NOT_FOUND) {
        g_Journal.Writef(JL_CRITICAL, u"Aborting: Unable to locate '%s'", archivePath);
        SoundFallingBeeps();
        return false;
    }
    FILE* file = _wfopen(archivePath, u"rb");
    if (!file) {
        g_Journal.Writef(JL_CRITICAL, u"Aborting: Unable to open '%s'", archivePath);
        return false;
    }
    char* buffer = new (std::nothrow) char[static_cast<size_t>(size) + 1];
    const bool read = buffer && fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
                      std::fread(buffer, 1, size, file) == size;
    std::fclose(file);
    if (!read) {
        delete[] buffer;
        g_Journal.Writef(JL_CRITICAL, u"Aborting: Unable to open '%s'", archivePath);
        return false;
    }
    buffer[size] = 0;
    *text = buffer;
    return true;
}

void CDIBSkin::LoadPicture(CPNGFileManager* imageManager, CCofferManager* archiveManager, const WCHAR* archivePath,
                           const char* entryName, PNGImageRecord* picture, bool logMissing, PictureBudget* budget) {
    const DWORD offset = archiveManager->GetFileOffset(entryName, archivePath, nullptr);
    PNGImageRecord loaded{};
    *picture = PNGImageRecord{};
    const bool failedBefore = std::find(budget->failedOffsets.begin(), budget->failedOffsets.end(), offset) !=
                              budget->failedOffsets.end();
    if (budget->pixelsLeft == 0) {
        logMissing = true;  // refused without decoding: nothing else tells
    } else if (!failedBefore && imageManager->Load(archivePath, &loaded, offset)) {
        const uint64_t pixels = uint64_t(loaded.width) * loaded.height;
        if (pixels <= budget->pixelsLeft) {
            budget->pixelsLeft -= pixels;
            Premultiply(loaded);
            *picture = loaded;
            return;
        }
        DeletePicture(loaded);
        budget->pixelsLeft = 0;  // no more decoding for this skin
        logMissing = true;
    } else if (!failedBefore) {
        budget->failedOffsets.push_back(offset);
    }
    if (logMissing) {
        g_Journal.Writef(JL_ERROR, u"Missing/problem with skin archive '%s'", Widen(entryName));
        g_Journal.Flush();
    }
}

int32_t CDIBSkin::GetSlotStyle(int32_t slot) const {
    if (!m_pSlotTable || slot < 0 || slot >= DIBSLOT_COUNT) return -1;
    return m_pSlotTable[slot];
}

const DIBRectStyle* CDIBSkin::GetRectStyle(int32_t index) const {
    if (index < 0 || index >= m_nRectStyleCount) return nullptr;
    return &m_pRectStyles[index];
}

const DIBRectStyle* CDIBSkin::StyleForSlot(int32_t slot) const {
    const int32_t style = GetSlotStyle(slot);
    return GetRectStyle(style >= 0 ? style : 0);
}

int32_t CDIBSkin::GetLeftEdgeWidth(int32_t slot) const {
    const DIBRectStyle* style = GetRectStyle(GetSlotStyle(slot));
    return style ? static_cast<int32_t>(style->parts[DIBPART_LEFT].width) : 0;
}

int32_t CDIBSkin::GetTopEdgeHeight(int32_t slot) const {
    const DIBRectStyle* style = GetRectStyle(GetSlotStyle(slot));
    return style ? static_cast<int32_t>(style->parts[DIBPART_TOP].height) : 0;
}

int32_t CDIBSkin::TickIndex(bool pressed, bool checked, bool focused) {
    return (pressed ? 4 : focused ? 2 : 0) + (checked ? 0 : 1);
}

void CDIBSkin::ResetOneShots() {
    m_nPartsMode = DIBPARTS_ALL;
    m_dwRasterOp = SRCCOPY;
}
