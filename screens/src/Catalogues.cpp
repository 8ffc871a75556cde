// The content catalogues: one scan per content folder at the title screen, and the lookups into them.
#include <cmath>
#include <cstdio>

#include "AquariumApp.h"
#include "CatalogueHeader.h"
#include "tank/ModelCategory.h"
#include "Journal.h"
#include "UserData.h"

namespace {

// The size counts the terminating zero, so folder and name together may hold at most 63
// characters.
constexpr size_t kPathChars = 64;
// Numbered image sets are looked for up to this number.
constexpr int32_t kMaxNumberedSets = 99;

size_t Length(const WCHAR* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// folder + name into out when it fits in a catalogue path.
bool JoinPath(const WCHAR* folder, const WCHAR* name, WCHAR (&out)[kPathChars]) {
    // The comparison is >= because the terminator needs a place too: 63 characters fit, 64 do not.
    // The test comes before the copying, so a refused name leaves out untouched.
    if (Length(folder) + Length(name) >= kPathChars) return false;
    wcscpy_s(out, folder);
    wcscat_s(out, name);
    return true;
}

// A found name that is a regular file holding at least minBytes (folders, and the pipes and devices
// that report no size, are not).
bool IsContentFile(const WIN32_FIND_DATAW& found, uint64_t minBytes) {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // A high half of 1 and a low half of 0 give 4294967296 bytes.
    const uint64_t size = (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    return size >= minBytes;
}

// The file at path exists as a content file of at least minBytes.
bool ContentFileExists(const WCHAR* path, uint64_t minBytes) {
    WIN32_FIND_DATAW found;
    // The search is used as a lookup of one path: it yields attributes and size without opening
    // the file. Only the first match counts, so the handle is closed at once and found is judged
    // afterwards.
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return IsContentFile(found, minBytes);
}

// Looks for a sibling of the species file, named by VariantPath from its path and the suffix. It
// must hold at least a fish header and open for reading; its content is not parsed, and a failure
// at any step counts as no variant.
bool VariantExists(const WCHAR* path, const WCHAR* suffix) {
    WCHAR variant[kPathChars];
    if (!catalogue::VariantPath(path, suffix, variant) || !ContentFileExists(variant, catalogue::kFishHeaderBytes))
        return false;
    FILE* f = _wfopen(variant, u"rb");
    if (!f) return false;
    fclose(f);
    return true;
}

}  // namespace

// Appends to the list and does not clear it, so two folders can fill one list, and scanning the
// same folder twice would double its entries. The folder must end in a backslash because pattern
// and names are joined straight onto it.
void CAquariumApp::LoadCatalogue(CatalogueList& list, const WCHAR* folder, const WCHAR* pattern) {
    WCHAR search[MAX_PATH];
    wcscpy_s(search, folder);
    wcscat_s(search, pattern);
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(search, &found);
    if (h == INVALID_HANDLE_VALUE) return;
    const bool fishList = &list == &m_FishCatalogue;
    do {
        const WCHAR* name = found.cFileName;
        // Skips "." and ".." along with other names that begin with a dot. In this do-while loop,
        // continue jumps to the FindNextFileW condition, so the scan still moves on.
        if (name[0] == u'.') continue;
        // A suffix such as "_j.fshx" has 7 characters: in "clown_j.fshx" n is 12 and name[5] is
        // the underscore. The length test comes first because n - 7 would wrap round for a shorter
        // name.
        const size_t n = Length(name);
        // The juvenile and female variants are flags of their species' entry.
        if (fishList && (n < 7 || name[n - 7] == u'_')) continue;
        // The kind comes from the name alone and decides which header is read. A negative kind
        // drops the file, which matters for the folders scanned with "*".
        const int32_t kind = catalogue::KindFromFileName(name);
        if (kind < 0) continue;
        const size_t headerBytes = catalogue::HeaderBytesOfKind(kind);
        auto entry = std::make_unique<CatalogueEntry>();
        if (!JoinPath(folder, name, entry->path)) {
            g_Journal.Writef(JL_WARN, u"Catalogue: name too long: %s%s", folder, name);
            continue;
        }
        // A file too short for its kind's header is passed over without a journal line; one that
        // is long enough but has an unreadable header is journalled below.
        if (!IsContentFile(found, headerBytes)) continue;
        FILE* file = _wfopen(entry->path, u"rb");
        if (!file) continue;
        const bool read = catalogue::ReadModelHeader(file, kind, *entry);
        fclose(file);
        if (!read) {
            g_Journal.Writef(JL_WARN, u"Catalogue: not a model file: %s", entry->path);
            continue;
        }
        // Variants are probed only after the main header was read, and only for kind 0.
        if (kind == 0) {
            entry->hasJuvenileModel = VariantExists(entry->path, u"_j.fshx") ? 1 : 0;
            entry->hasFemaleModel = VariantExists(entry->path, u"_f.fshx") ? 1 : 0;
        }
        // The list owns the entry through its unique_ptr, so a pointer handed out by a lookup
        // stays valid when the list grows.
        list.push_back(std::move(entry));
    } while (FindNextFileW(h, &found));
    FindClose(h);
}

// Works in two passes: the first counts the files that match the pattern, the second tries the
// numbers from 1 upwards until that many sets are read or the highest number is passed.
void CAquariumApp::LoadNumberedCatalogue(CatalogueList& list, const WCHAR* folder, const WCHAR* nameFormat,
                                         const WCHAR* pattern) {
    WCHAR search[MAX_PATH];
    wcscpy_s(search, folder);
    wcscat_s(search, pattern);
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(search, &found);
    if (h == INVALID_HANDLE_VALUE) return;
    int32_t count = 0;
    do {
        if (found.cFileName[0] != u'.' && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    } while (FindNextFileW(h, &found));
    FindClose(h);
    // Every background set has a "_r" companion.
    if (&list == &m_BackgroundCatalogue) count /= 2;

    // The sets are taken by number; a number without a readable set is passed over.
    int32_t added = 0;
    // With sets 1, 3 and 4 on disk the count is 3, number 2 is passed over, and set 3 lands in
    // second place. A place in the list therefore need not equal the number in the file name.
    for (int32_t i = 1; added < count && i <= kMaxNumberedSets; ++i) {
        WCHAR name[kPathChars];
        auto entry = std::make_unique<CatalogueEntry>();
        if (win32::FormatW(name, kPathChars, nameFormat, i) < 0 || !JoinPath(folder, name, entry->path)) continue;
        entry->id = 0;
        entry->price = 0;
        entry->kind = MODEL_NONE;
        if (!ContentFileExists(entry->path, catalogue::kImageSetHeadBytes)) continue;
        FILE* file = _wfopen(entry->path, u"rb");
        if (!file) continue;
        const bool read = catalogue::ReadImageSetHead(file, *entry);
        fclose(file);
        if (!read) continue;
        list.push_back(std::move(entry));
        ++added;
    }
}

// The folders are relative, so the current directory must be the one that holds them. Objects come
// from two folders into one list, "basic" first, which decides the winner if both use the same id.
void CAquariumApp::LoadCatalogues() {
    LoadCatalogue(m_TankCatalogue, u".\\tanks\\", u"*.tnkx");
    LoadCatalogue(m_FishCatalogue, u".\\brine fish\\", u"*.fshx");
    LoadCatalogue(m_CreatureCatalogue, u".\\marine creature\\", u"*");
    LoadCatalogue(m_ObjectCatalogue, u".\\basic\\", u"*");
    LoadCatalogue(m_ObjectCatalogue, u".\\equipment\\", u"*.b3dx");
    LoadNumberedCatalogue(m_FloorCatalogue, u".\\floors\\", u"floor_%02d.bckx", u"*.bckx");
    LoadNumberedCatalogue(m_BackgroundCatalogue, u".\\backgrounds\\", u"background_%02d.bckx", u"*.bckx");
}

// A linear search in which the first match wins; the list keeps ownership of the entry returned.
CatalogueEntry* CAquariumApp::FindCatalogueEntry(CatalogueList& list, int32_t id) {
    for (auto& e : list)
        if (e->id == id) return e.get();
    return nullptr;
}

CatalogueEntry* CAquariumApp::FindFishSpecies(const FishRecord* fish) {
    if (!fish) return nullptr;
    // Only the last four decimal digits name the species: 20035 looks up entry 35.
    return FindCatalogueEntry(m_FishCatalogue, fish->speciesId % 10000);
}

bool CAquariumApp::FishFitsTank(const TankRecord* tank, const CatalogueEntry* item) {
    if (!tank || !item) return false;
    const CatalogueEntry* t = FindCatalogueEntry(m_TankCatalogue, tank->catalogueId);
    if (!t) return false;
    // A fish needs twice its own size along each axis, anything else just its size. A fish 10 long
    // fits a tank 20 long, because equality passes.
    const float k = item->kind == MODEL_FISH ? 2.0f : 1.0f;
    return t->sizeX >= item->sizeX * k && t->sizeY >= item->sizeY * k && t->sizeZ >= item->sizeZ * k;
}

CatalogueEntry* CAquariumApp::FindObjectDefinition(const ObjectRecord* object) {
    if (!object) return nullptr;
    switch (object->category) {
        case MODEL_TANK: return nullptr;
        case MODEL_MAIN_LIGHT:
        case MODEL_FILTER:
        case MODEL_AUTOFEEDER: return FindCatalogueEntry(m_ObjectCatalogue, object->catalogueId);
        default:
            // An id present in both catalogues resolves to the object, since creatures are
            // searched second.
            if (CatalogueEntry* e = FindCatalogueEntry(m_ObjectCatalogue, object->catalogueId)) return e;
            return FindCatalogueEntry(m_CreatureCatalogue, object->catalogueId);
    }
}

CatalogueEntry* CAquariumApp::FindFloorOrBackground(bool floor, int32_t n) {
    CatalogueList& list = floor ? m_FloorCatalogue : m_BackgroundCatalogue;
    // The number is a place counted from 1. Testing the range first keeps 0 and negative numbers
    // from wrapping in the cast to size_t.
    if (n < 1 || n > static_cast<int32_t>(list.size())) return nullptr;
    return list[static_cast<size_t>(n - 1)].get();
}
