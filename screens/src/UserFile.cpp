// The user profile file: the writer and the reader of the record tree.
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "UserFile.h"
#include "win32/files.h"

// Turns a user's record tree into one flat byte stream and back, and keeps that stream in a file
// named after the user. Saving checks the name, flattens the tree through a ByteWriter and
// replaces the file; loading reads the whole file, parses it through a ByteReader into a fresh
// record and only then replaces the caller's. The stream carries no tags: header, tanks with their
// four lists, storage lists, shop stock, purchases, so writer and reader must change together.
// Fish and objects are stored as their memory images, so their struct layout is part of the
// format.
static_assert(std::endian::native == std::endian::little, "the user file is stored little-endian");

namespace {

// Larger than any profile the program can make; a bigger file is refused before it is read.
constexpr long kMaxUserFileSize = 64L * 1024 * 1024;
// The longest name LoadUser accepts (the user list's names are read into 64 cells).
constexpr size_t kMaxLoadNameChars = 63;
// The longest name SaveUser accepts, matching the terminator that FromFile sets in cell 13.
constexpr size_t kUserNameChars = 13;

// Appends to a vector it does not own, which must outlive the writer.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : m_Out(out) {}
    template <class T>
    void Put(const T& record) {
        // Copies the raw bytes of the record, padding included, so T must be trivially copyable
        // and hold no pointers that matter after loading.
        const auto* p = reinterpret_cast<const uint8_t*>(&record);
        m_Out.insert(m_Out.end(), p, p + sizeof(T));
    }
    bool PutCount(size_t count) {
        // A larger count would turn negative as int32_t, and the reader takes a negative count for
        // an empty list.
        if (count > 0x7FFFFFFF) return false;
        Put(static_cast<int32_t>(count));
        return true;
    }

private:
    std::vector<uint8_t>& m_Out;
};

// A cursor over borrowed bytes: m_Left is what remains from m_Data on, and both move together.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_Data(data), m_Left(size) {}
    template <class T>
    bool Get(T& record) {
        // A short read fails before anything is copied, leaving the record and the cursor as they
        // were.
        if (m_Left < sizeof(T)) return false;
        memcpy(&record, m_Data, sizeof(T));
        m_Data += sizeof(T);
        m_Left -= sizeof(T);
        return true;
    }
    // A count of records of recordSize bytes, which the rest of the file must hold; 0 or less reads none.
    bool GetCount(size_t recordSize, int32_t& count) {
        if (!Get(count)) return false;
        if (count < 0) count = 0;
        // Multiplied in 64 bits so that a huge count cannot wrap and pass. The check comes before
        // the caller's loop allocates its records.
        return static_cast<uint64_t>(count) * recordSize <= m_Left;
    }
    size_t Left() const { return m_Left; }

private:
    const uint8_t* m_Data;
    size_t m_Left;
};

UserFileRecord ToFile(const UserRecord& u) {
    UserFileRecord f;
    // Bytes that no assignment below covers go into the file as zero, not as stale stack contents.
    memset(&f, 0, sizeof f);
    memcpy(f.name, u.name, sizeof f.name);
    f.tokens = u.tokens;
    f.photoCounter = u.photoCounter;
    f.weeklyAccrual = u.weeklyAccrual;
    f.fishValueAccrual = u.fishValueAccrual;
    // Only the id is stored; the currentTank pointer means nothing in another run.
    f.currentTankId = u.currentTankId;
    f.firstVisitDone = u.firstVisitDone;
    f.slowHintShown = u.slowHintShown;
    f.help07Shown = u.help07Shown;
    f.objectPurchases = u.objectPurchases;
    f.created = u.created;
    f.clock = u.clock;
    f.playSeconds = u.playSeconds;
    memcpy(f.reserved132, u.reserved132, sizeof f.reserved132);
    return f;
}

void FromFile(const UserFileRecord& f, UserRecord& u) {
    memcpy(u.name, f.name, sizeof u.name);
    // The stored name may lack a terminator, so one is forced here.
    u.name[13] = 0;
    u.tokens = f.tokens;
    u.photoCounter = f.photoCounter;
    u.weeklyAccrual = f.weeklyAccrual;
    u.fishValueAccrual = f.fishValueAccrual;
    u.currentTankId = f.currentTankId;
    // Stays null until ReadUserFileBytes has the tanks and can look up the id.
    u.currentTank = nullptr;
    u.firstVisitDone = f.firstVisitDone;
    u.slowHintShown = f.slowHintShown;
    u.help07Shown = f.help07Shown;
    u.objectPurchases = f.objectPurchases;
    u.created = f.created;
    u.clock = f.clock;
    u.playSeconds = f.playSeconds;
    memcpy(u.reserved132, f.reserved132, sizeof u.reserved132);
}

TankFileRecord ToFile(const TankRecord& t) {
    TankFileRecord f;
    memset(static_cast<void*>(&f), 0, sizeof f);  // padding too: the record is written whole
    f.id = t.id;
    f.catalogueId = t.catalogueId;
    f.kind = t.kind;
    memcpy(f.name, t.name, sizeof f.name);
    f.bought = t.bought;
    f.ageDays = t.ageDays;
    f.ageHours = t.ageHours;
    f.ageMinutes = t.ageMinutes;
    f.pendingWeeks = t.pendingWeeks;
    f.backgroundNo = t.backgroundNo;
    f.floorNo = t.floorNo;
    f.condition = t.condition;
    return f;
}

void FromFile(const TankFileRecord& f, TankRecord& t) {
    t.id = f.id;
    t.catalogueId = f.catalogueId;
    t.kind = f.kind;
    memcpy(t.name, f.name, sizeof t.name);
    t.name[63] = 0;
    t.bought = f.bought;
    t.ageDays = f.ageDays;
    t.ageHours = f.ageHours;
    t.ageMinutes = f.ageMinutes;
    t.pendingWeeks = f.pendingWeeks;
    t.backgroundNo = f.backgroundNo;
    t.floorNo = f.floorNo;
    t.condition = f.condition;
}

void WriteFish(ByteWriter& w, const RecordList<FishRecord>& list) {
    for (const auto& fish : list) w.Put(*fish);
}

void WriteObjects(ByteWriter& w, const RecordList<ObjectRecord>& list) {
    for (const auto& object : list) w.Put(*object);
}

bool ReadFish(ByteReader& r, int32_t count, RecordList<FishRecord>& list) {
    for (int32_t i = 0; i < count; ++i) {
        auto fish = std::make_unique<FishRecord>();
        // A record joins the list only once it is read completely; earlier ones stay in the list
        // on failure, for the caller to discard.
        if (!r.Get(*fish)) return false;
        fish->name[13] = 0;
        list.push_back(std::move(fish));
    }
    return true;
}

bool ReadObjects(ByteReader& r, int32_t count, RecordList<ObjectRecord>& list) {
    for (int32_t i = 0; i < count; ++i) {
        auto object = std::make_unique<ObjectRecord>();
        if (!r.Get(*object)) return false;
        object->name[63] = 0;
        list.push_back(std::move(object));
    }
    return true;
}

// The four counts, then the fish and the three object lists in that order.
bool ReadFourLists(ByteReader& r, RecordList<FishRecord>& fish, RecordList<ObjectRecord>& plants,
                   RecordList<ObjectRecord>& objects, RecordList<ObjectRecord>& mainLights) {
    // All four counts stand before the first record, so they are checked as one sum; GetCount
    // would test each list alone against the same remaining bytes.
    int32_t counts[4];
    for (int32_t& c : counts) {
        if (!r.Get(c)) return false;
        if (c < 0) c = 0;
    }
    // Counts of 2, 1, 0 and 3 need two fish records and four object records. Negative counts must
    // already be 0 here, since they would become huge in the unsigned sum.
    uint64_t need = static_cast<uint64_t>(counts[0]) * kFishFileRecordSize +
                    (static_cast<uint64_t>(counts[1]) + counts[2] + counts[3]) * kObjectFileRecordSize;
    if (need > r.Left()) return false;
    return ReadFish(r, counts[0], fish) && ReadObjects(r, counts[1], plants) && ReadObjects(r, counts[2], objects) &&
           ReadObjects(r, counts[3], mainLights);
}

bool WriteFourLists(ByteWriter& w, const RecordList<FishRecord>& fish, const RecordList<ObjectRecord>& plants,
                    const RecordList<ObjectRecord>& objects, const RecordList<ObjectRecord>& mainLights) {
    // On failure some counts may already be in the output, so the caller must drop it.
    if (!w.PutCount(fish.size()) || !w.PutCount(plants.size()) || !w.PutCount(objects.size()) ||
        !w.PutCount(mainLights.size()))
        return false;
    WriteFish(w, fish);
    WriteObjects(w, plants);
    WriteObjects(w, objects);
    WriteObjects(w, mainLights);
    return true;
}

bool ReadWholeFile(const std::u16string& path, std::vector<uint8_t>& bytes) {
    FILE* file = _wfopen(path.c_str(), u"rb");
    if (!file) return false;
    bool ok = fseek(file, 0, SEEK_END) == 0;
    long size = ok ? ftell(file) : -1;
    // The size limit is tested before the resize, which bounds the memory a file can claim.
    ok = ok && size >= 0 && size <= kMaxUserFileSize && fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        // An empty file passes here with 0 bytes read and fails later, when the header is parsed.
        ok = fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    fclose(file);
    return ok;
}

}  // namespace

bool IsPlainFileStem(const WCHAR* name, size_t maxChars) {
    if (!name || !name[0]) return false;
    size_t length = 0;
    bool onlyDots = true;
    for (; name[length]; ++length) {
        // With maxChars 13, a 13-character name passes and a 14th character fails at length 13, so
        // an unterminated buffer is read no further than that cell.
        if (length >= maxChars) return false;
        char16_t c = name[length];
        if (c < 0x20 || c == 0x7F) return false;
        if (std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return false;
        if (c != u'.') onlyDots = false;
    }
    // Refuses "." and "..", while "a.b" passes.
    return !onlyDots;
}

// Replaces the contents of out; after a false return it may hold part of a stream.
bool WriteUserFileBytes(const UserRecord& user, std::vector<uint8_t>& out) {
    out.clear();
    ByteWriter w(out);
    w.Put(ToFile(user));
    if (!w.PutCount(user.tanks.size())) return false;
    for (const auto& tank : user.tanks) {
        w.Put(ToFile(*tank));
        if (!WriteFourLists(w, tank->fish, tank->plants, tank->objects, tank->mainLights)) return false;
    }
    if (!WriteFourLists(w, user.storageFish, user.storagePlants, user.storageObjects, user.storageMainLights))
        return false;
    if (!w.PutCount(user.shopStock.size())) return false;
    WriteFish(w, user.shopStock);
    if (!w.PutCount(user.purchases.size())) return false;
    for (const auto& p : user.purchases) w.Put(PurchaseFileRecord{p->speciesId, p->count, p->reserved8});
    return true;
}

// Appends to the lists of into, so it expects a fresh record, and leaves it partly filled on
// failure.
bool ReadUserFileBytes(const uint8_t* data, size_t size, UserRecord& into) {
    ByteReader r(data, size);
    UserFileRecord head;
    if (!r.Get(head)) return false;
    FromFile(head, into);
    int32_t tankCount;
    // The smallest tank is its fixed record plus four 4-byte counts, hence the 16.
    if (!r.GetCount(kTankFileRecordSize + 16, tankCount)) return false;
    for (int32_t i = 0; i < tankCount; ++i) {
        auto tank = std::make_unique<TankRecord>();
        TankFileRecord f;
        if (!r.Get(f)) return false;
        FromFile(f, *tank);
        if (!ReadFourLists(r, tank->fish, tank->plants, tank->objects, tank->mainLights)) return false;
        into.tanks.push_back(std::move(tank));
    }
    if (!ReadFourLists(r, into.storageFish, into.storagePlants, into.storageObjects, into.storageMainLights))
        return false;
    int32_t stockCount;
    if (!r.GetCount(kFishFileRecordSize, stockCount) || !ReadFish(r, stockCount, into.shopStock)) return false;
    // The first tank with the current id is current; an id that matches none means no current tank.
    into.currentTank = nullptr;
    for (const auto& tank : into.tanks) {
        if (tank->id == into.currentTankId) {
            // Borrowed from the tank's unique_ptr, so it stays valid when the list itself is
            // moved.
            into.currentTank = tank.get();
            break;
        }
    }
    if (!into.currentTank) into.currentTankId = -1;
    int32_t purchaseCount;
    if (!r.GetCount(kPurchaseFileRecordSize, purchaseCount)) return false;
    for (int32_t i = 0; i < purchaseCount; ++i) {
        PurchaseFileRecord f;
        if (!r.Get(f)) return false;
        auto p = std::make_unique<PurchaseRecord>();
        p->speciesId = f.speciesId;
        p->count = f.count;
        p->reserved8 = f.reserved8;
        into.purchases.push_back(std::move(p));
    }
    return true;
}

bool UserRecord::SaveUser(bool backup) {
    if (!IsPlainFileStem(name, kUserNameChars)) return false;
    std::vector<uint8_t> bytes;
    if (!WriteUserFileBytes(*this, bytes)) return false;
    std::u16string path(name);
    // "Anna" is saved as Anna.usr, or as Anna_bkup.usr for the backup.
    path += backup ? u"_bkup.usr" : u".usr";
    // Temporary file, then rename: a failed save keeps the previous copy.
    return win32::SaveFileAtomically(path.c_str(), bytes.data(), bytes.size());
}

bool UserRecord::LoadUser(const WCHAR* userName) {
    // The name "Anna_bkup" loads the backup, as only ".usr" is added; with a 13-character user
    // name that makes 18 characters, over the save limit but within this one.
    if (!IsPlainFileStem(userName, kMaxLoadNameChars)) return false;
    std::u16string path(userName);
    path += u".usr";
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    // The tree is read aside: a damaged file leaves this record as it was.
    UserRecord read;
    if (!ReadUserFileBytes(bytes.data(), bytes.size(), read)) return false;
    // Reached only after a complete parse. The record's name then comes from the file's contents,
    // not from userName.
    ClearUserRecord();
    ClearStorageLists();
    *this = std::move(read);
    return true;
}
