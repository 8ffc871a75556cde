// The user file: byte layout, round trips, damaged files, saves that fail, names, constructors, lookups.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TempDir.h"
#include "AquariumApp.h"
#include "UserFile.h"

namespace fs = std::filesystem;

namespace {

// The iterators read the raw stream, so no byte is skipped as white space. A file that cannot be
// opened gives an empty vector, which then fails a comparison with real content.
std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file, so no tail of an older, longer content can stay behind the new bytes.
void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Copies four bytes in the machine's own order rather than casting the pointer, since the buffer
// is plain bytes. There is no range check: a test must assert the size of the buffer before it
// reads at fixed offsets.
int32_t I32(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

// Overwrites in place and never grows the buffer, so at + 4 must lie within it.
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { memcpy(b.data() + at, &v, 4); }

// Zeroes all cells first, then copies at most cells - 1 characters, so the name is terminated and
// its unused cells are zeros in the file. With 14 cells, 13 characters fit and longer text is cut.
void SetName(char16_t* dst, size_t cells, std::u16string_view s) {
    memset(dst, 0, cells * 2);
    memcpy(dst, s.data(), std::min(s.size(), cells - 1) * 2);
}

// Derives the snapshot values from the arguments, so a test can tell which fish it reads: species
// 50 gives kindId 200, and engine id 500 gives value112 501.
std::unique_ptr<FishRecord> Fish(int32_t species, int32_t engineId, std::u16string_view name) {
    auto f = std::make_unique<FishRecord>();
    f->speciesId = species;
    f->engineFishId = engineId;
    f->healthPercent = 77;
    f->snapshot.kindId = species * 4;
    f->snapshot.value112 = engineId + 1;
    SetName(f->name, 14, name);
    return f;
}

// The numbers passed in tell the records apart; y, z and the name are the same for each object, so
// a check of order must look at the id, the instance or x.
std::unique_ptr<ObjectRecord> Object(int32_t id, int32_t category, int32_t instance, float x) {
    auto o = std::make_unique<ObjectRecord>();
    o->catalogueId = id;
    o->category = category;
    o->instanceId = instance;
    o->x = x;
    o->y = 0.5f;
    o->z = 2.0f;
    SetName(o->name, 64, u"thing");
    return o;
}

// Each list has its own number range, so a record read from the wrong place shows at once. Tank 5
// with two fish holds species 50 and 51 with engine ids 500 and 501; plants start at id 200 and
// instance 700, objects at 100 and 800, lights at 300 and 900. The kind is left as the constructor
// sets it.
std::unique_ptr<TankRecord> Tank(int32_t id, int32_t fish, int32_t plants, int32_t objects, int32_t lights) {
    auto t = std::make_unique<TankRecord>();
    t->id = id;
    t->catalogueId = 1;
    SetName(t->name, 64, u"Tank");
    for (int i = 0; i < fish; ++i) t->fish.push_back(Fish(id * 10 + i, 500 + i, u"Fin"));
    for (int i = 0; i < plants; ++i) t->plants.push_back(Object(200 + i, 3, 700 + i, float(i)));
    for (int i = 0; i < objects; ++i) t->objects.push_back(Object(100 + i, 1, 800 + i, float(i)));
    for (int i = 0; i < lights; ++i) t->mainLights.push_back(Object(300 + i, 8, 900 + i, float(i)));
    return t;
}

// Fills the fixed part of the record and leaves the lists and the currentTank pointer alone. The
// layout tests expect these exact numbers, so a change here needs the same change there.
void Basic(UserRecord& u, std::u16string_view name) {
    SetName(u.name, 14, name);
    u.tokens = 3000;
    u.photoCounter = 7;
    u.weeklyAccrual = 1500;
    u.fishValueAccrual = 42;
    u.currentTankId = -1;
    u.firstVisitDone = 1;
    u.slowHintShown = 0;
    u.help07Shown = 1;
    u.objectPurchases = 9;
    // The fields run year, month, day of the week, day, hour, minute, second, millisecond, so the
    // 4 is the weekday and the 31 the day. That is why the layout test finds 31 in word 3.
    u.created = {2026, 12, 4, 31, 23, 59, 58, 999};
    u.clock = {2027, 1, 2, 3, 4, 5, 6, 7};
    u.playSeconds = 3725.5;
    for (int i = 0; i < 16; ++i) u.reserved132[i] = uint8_t(0xA0 + i);
}

// A user with every list filled.
void Full(UserRecord& u) {
    Basic(u, u"full");
    u.tanks.push_back(Tank(5, 2, 1, 3, 1));
    u.tanks.push_back(Tank(8, 1, 0, 0, 0));
    // Names the second tank by id, while currentTank itself stays null. A load has to find the
    // pointer from the id, and a test that uses the record directly must set the pointer first.
    u.currentTankId = 8;
    u.storageFish.push_back(Fish(3, 11, u"Stored"));
    u.storagePlants.push_back(Object(201, 3, 12, 1));
    u.storageObjects.push_back(Object(311, 9, 13, 2));
    u.storageObjects.push_back(Object(321, 10, 14, 3));
    u.storageMainLights.push_back(Object(301, 8, 15, 4));
    u.shopStock.push_back(Fish(1, 16, u"Shop1"));
    u.shopStock.push_back(Fish(2, 17, u"Shop2"));
    // The species are out of order on purpose of the checks: a list sorted on its way through the
    // file would show. The counts become 8, 4 and 18.
    for (int s : {4, 2, 9}) {
        auto p = std::make_unique<PurchaseRecord>();
        p->speciesId = s;
        p->count = s * 2;
        u.purchases.push_back(std::move(p));
    }
}

// Uses EXPECT because ASSERT needs a function that returns void. A failed write is reported and
// the test goes on with whatever bytes there are.
std::vector<uint8_t> Bytes(const UserRecord& u) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(WriteUserFileBytes(u, out));
    return out;
}

// User files are named relative to the current folder, so each test runs inside its own temporary
// one. TearDown goes back before the members are destroyed, so the process has left the folder by
// the time m_Dir goes.
class UserFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Old = fs::current_path();
        fs::current_path(m_Dir.path());
    }
    void TearDown() override { fs::current_path(m_Old); }
    TempDir m_Dir;
    fs::path m_Old;
};

}  // namespace

// The size is 152 bytes of fixed fields plus seven counts of four bytes: 152 + 28 = 180. With no
// lists filled, each count is followed directly by the next.
TEST(UserFileLayout, UserWithoutTanksIs180BytesWithItsFieldsAtTheirOffsets) {
    UserRecord u;
    Basic(u, u"ann");
    std::vector<uint8_t> b = Bytes(u);
    ASSERT_EQ(b.size(), 180u);
    // Names are stored as two-byte characters with the low byte first, so the second letter of the
    // name is at byte 2.
    EXPECT_EQ(b[0], 'a');
    EXPECT_EQ(b[2], 'n');
    EXPECT_EQ(I32(b, 28), 3000);
    EXPECT_EQ(I32(b, 32), 7);
    EXPECT_EQ(I32(b, 36), 1500);
    EXPECT_EQ(I32(b, 40), 42);
    EXPECT_EQ(I32(b, 44), -1);
    EXPECT_EQ(b[56], 1);
    EXPECT_EQ(b[57], 0);
    EXPECT_EQ(b[58], 1);
    EXPECT_EQ(I32(b, 60), 9);
    uint16_t w[8];
    // Each of the two times takes 16 bytes, eight words of two bytes: the creation time at 84 and
    // the clock at 100.
    memcpy(w, b.data() + 84, 16);
    EXPECT_EQ(w[0], 2026);
    EXPECT_EQ(w[3], 31);
    EXPECT_EQ(w[7], 999);
    memcpy(w, b.data() + 100, 16);
    EXPECT_EQ(w[0], 2027);
    EXPECT_EQ(w[6], 6);
    double seconds;
    memcpy(&seconds, b.data() + 120, 8);
    EXPECT_EQ(seconds, 3725.5);
    EXPECT_EQ(b[132], 0xA0);
    EXPECT_EQ(b[147], 0xAF);
    // The links and paddings are zeros; then the tank count, four storage counts, stock and purchases.
    for (size_t at : {48, 52, 64, 68, 72, 76, 80, 116, 128, 148}) EXPECT_EQ(I32(b, at), 0) << at;
    // Byte 59 pads the three one-byte flags at 56 to 58 up to the integer at 60.
    EXPECT_EQ(b[59], 0);
    for (size_t at = 152; at < 180; at += 4) EXPECT_EQ(I32(b, at), 0) << at;
}

// The size adds up as 152 fixed bytes, 4 for the tank count, 216 for the tank, 16 for its four
// counts, 2 x 204 for the fish, 5 x 172 for the plant, objects and light, and 24 for the six
// counts after the tank: 1680.
TEST(UserFileLayout, OneTankWithSevenRecordsIs1680BytesInListOrder) {
    UserRecord u;
    Basic(u, u"bob");
    u.tanks.push_back(Tank(5, 2, 1, 3, 1));
    u.currentTankId = 5;
    std::vector<uint8_t> b = Bytes(u);
    ASSERT_EQ(b.size(), 1680u);
    EXPECT_EQ(I32(b, 152), 1);
    const size_t tank = 156;
    EXPECT_EQ(I32(b, tank + 0), 5);
    EXPECT_EQ(I32(b, tank + 4), 1);
    EXPECT_EQ(I32(b, tank + 8), 4);
    EXPECT_EQ(b[tank + 12], 'T');
    for (size_t at : {140, 144, 148, 152}) EXPECT_EQ(I32(b, tank + at), 0);
    EXPECT_EQ(I32(b, tank + 196), 100);  // water quality from the constructor
    EXPECT_EQ(b[tank + 204], 1);         // light on
    // The four counts stand together behind the tank's fixed part, in the order fish, plants,
    // objects, lights. The records follow in that same order, so the first fish starts 16 bytes
    // later.
    const size_t counts = tank + 216;
    EXPECT_EQ(I32(b, counts), 2);
    EXPECT_EQ(I32(b, counts + 4), 1);
    EXPECT_EQ(I32(b, counts + 8), 3);
    EXPECT_EQ(I32(b, counts + 12), 1);
    const size_t fish = counts + 16;
    EXPECT_EQ(I32(b, fish), 50);
    EXPECT_EQ(I32(b, fish + 204), 51);
    EXPECT_EQ(I32(b, fish + 76), 500);  // engine fish id kept in the file
    EXPECT_EQ(I32(b, fish + 88), 200);  // snapshot
    const size_t plant = fish + 2 * 204;
    EXPECT_EQ(I32(b, plant), 200);
    EXPECT_EQ(I32(b, plant + 168), 700);  // instance id kept in the file
    // Plants, objects and lights share one record size of 172, so the three objects sit at steps 1
    // to 3 from the plant and the light at step 4, where offset 4 is its category.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(I32(b, plant + 172 * (1 + i)), 100 + i);
    EXPECT_EQ(I32(b, plant + 172 * 4 + 4), 8);
    // The records end at 796 + 860 = 1656, which leaves 24 bytes: the four storage counts, the
    // stock count and the purchase count, all zero.
    for (size_t at = plant + 172 * 5; at < 1680; at += 4) EXPECT_EQ(I32(b, at), 0);
}

// Saves, loads and saves again. Equal bytes after the second save also cover fields that have no
// check of their own here.
TEST_F(UserFileTest, RoundTripKeepsEveryFieldAndOrderAndWritesTheSameBytes) {
    UserRecord u;
    Full(u);
    ASSERT_TRUE(u.SaveUser(false));
    std::vector<uint8_t> first = ReadBytes("full.usr");
    ASSERT_EQ(first, Bytes(u));
    UserRecord r;
    ASSERT_TRUE(r.LoadUser(u"full"));
    EXPECT_EQ(std::u16string(r.name), u"full");
    EXPECT_EQ(r.tokens, 3000);
    EXPECT_EQ(r.playSeconds, 3725.5);
    EXPECT_EQ(r.reserved132[15], 0xAF);
    ASSERT_EQ(r.tanks.size(), 2u);
    // The file holds just the id 8; the load turns it into a pointer to the second tank of the new
    // record.
    EXPECT_EQ(r.currentTank, r.tanks[1].get());
    ASSERT_EQ(r.tanks[0]->fish.size(), 2u);
    EXPECT_EQ(r.tanks[0]->fish[1]->speciesId, 51);
    EXPECT_EQ(r.tanks[0]->fish[1]->engineFishId, 501);  // stale until a scene takes the fish
    ASSERT_EQ(r.tanks[0]->objects.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.tanks[0]->objects[i]->catalogueId, 100 + i);
    EXPECT_EQ(r.tanks[0]->mainLights[0]->instanceId, 900);
    ASSERT_EQ(r.storageObjects.size(), 2u);
    EXPECT_EQ(r.storageObjects[1]->category, 10);
    EXPECT_EQ(r.storageMainLights[0]->catalogueId, 301);
    ASSERT_EQ(r.shopStock.size(), 2u);
    EXPECT_EQ(std::u16string(r.shopStock[1]->name), u"Shop2");
    ASSERT_EQ(r.purchases.size(), 3u);
    EXPECT_EQ(r.purchases[2]->speciesId, 9);
    EXPECT_EQ(r.purchases[2]->count, 18);
    ASSERT_TRUE(r.SaveUser(false));
    EXPECT_EQ(ReadBytes("full.usr"), first);
    // A load over a filled record replaces every list, storage included, with the file's.
    UserRecord again;
    Basic(again, u"other");
    // Two old fish against one in the file, and one old purchase against three: a load that
    // appended would give 3 and 4 instead of 1 and 3.
    again.storageFish.push_back(Fish(9, 9, u"Old"));
    again.storageFish.push_back(Fish(9, 9, u"Old"));
    again.purchases.push_back(std::make_unique<PurchaseRecord>());
    ASSERT_TRUE(again.LoadUser(u"full"));
    ASSERT_EQ(again.storageFish.size(), 1u);
    EXPECT_EQ(std::u16string(again.storageFish[0]->name), u"Stored");
    EXPECT_EQ(again.purchases.size(), 3u);
    EXPECT_EQ(again.currentTank, again.tanks[1].get());
    // The backup goes to its own file.
    ASSERT_TRUE(r.SaveUser(true));
    EXPECT_EQ(ReadBytes("full_bkup.usr"), first);
}

// Cuts the file at each length from 0 to one byte short of whole. The record must still hold its
// old content after each refusal, so a load may not change it until the complete file has been
// read.
TEST_F(UserFileTest, EveryTruncationIsRefusedAndLeavesTheRecordAsItWas) {
    UserRecord full;
    Full(full);
    std::vector<uint8_t> whole = Bytes(full);
    for (size_t length = 0; length < whole.size(); ++length) {
        WriteBytes("cut.usr", std::vector<uint8_t>(whole.begin(), whole.begin() + length));
        UserRecord r;
        Basic(r, u"before");
        r.tanks.push_back(Tank(3, 1, 1, 1, 1));
        r.currentTankId = 3;
        // Set by hand because the helpers do not link it. After the refusal it must still point to
        // the same tank object, so the old tanks may not be freed or replaced on the way.
        r.currentTank = r.tanks[0].get();
        r.storageFish.push_back(Fish(1, 2, u"Kept"));
        ASSERT_FALSE(r.LoadUser(u"cut")) << length;
        EXPECT_EQ(std::u16string(r.name), u"before");
        ASSERT_EQ(r.tanks.size(), 1u);
        EXPECT_EQ(r.currentTank, r.tanks[0].get());
        EXPECT_EQ(r.tanks[0]->fish.size(), 1u);
        EXPECT_EQ(r.storageFish.size(), 1u);
        EXPECT_EQ(r.purchases.size(), 0u);
    }
    // The uncut bytes load under the same name, which shows that the refusals came from the
    // missing bytes.
    WriteBytes("cut.usr", whole);
    UserRecord r;
    EXPECT_TRUE(r.LoadUser(u"cut"));
}

TEST(UserFileRead, CountsTheFileCannotHoldAreRefused) {
    UserRecord u;
    Basic(u, u"big");
    u.tanks.push_back(Tank(1, 1, 0, 0, 0));
    u.shopStock.push_back(Fish(1, 1, u"S"));
    const std::vector<uint8_t> good = Bytes(u);
    // Offsets of the tank count, the tank's fish count, the storage plant count, the stock and purchase counts.
    const size_t fishAt = 156 + 216;
    // With one tank of one fish, the offsets come to 372 for the fish count, 592 for the storage
    // counts, 608 for the stock count and 816 for the purchase count, the last four bytes of the
    // 820.
    const size_t storageAt = fishAt + 16 + 204;
    const size_t stockAt = storageAt + 16;
    const size_t purchaseAt = stockAt + 4 + 204;
    ASSERT_EQ(purchaseAt + 4, good.size());
    const struct {
        size_t at;
        int32_t value;
    } cases[] = {{152, 0x7FFFFFFF},     {152, 2},        {fishAt, 0x7FFFFFFF},    {fishAt, 2}, {storageAt + 4, 2},
                 {stockAt, 0x01000000}, {purchaseAt, 1}, {purchaseAt, 0x7FFFFFFF}};
    // Each case spoils one count in a fresh copy. A tank count of 2 fails narrowly: 228 bytes are
    // left after the first tank and a second needs at least 216 + 16 = 232. The stock count
    // 0x01000000 times 204 is 3,422,552,064, which is beyond a signed 32-bit integer, so the size
    // check must not overflow.
    for (const auto& c : cases) {
        std::vector<uint8_t> b = good;
        PutI32(b, c.at, c.value);
        UserRecord r;
        EXPECT_FALSE(ReadUserFileBytes(b.data(), b.size(), r)) << c.at << " " << c.value;
    }
    UserRecord r;
    EXPECT_TRUE(ReadUserFileBytes(good.data(), good.size(), r));
}

// A count below zero is read as an empty list and the load succeeds, unlike a count that is too
// large, which is refused.
TEST(UserFileRead, NegativeCountsReadNoRecords) {
    UserRecord u;
    Basic(u, u"neg");
    std::vector<uint8_t> b = Bytes(u);
    for (size_t at = 152; at < 180; at += 4) PutI32(b, at, -5);
    UserRecord r;
    ASSERT_TRUE(ReadUserFileBytes(b.data(), b.size(), r));
    EXPECT_TRUE(r.tanks.empty() && r.storageFish.empty() && r.shopStock.empty() && r.purchases.empty());
}

TEST(UserFileRead, NamesAreTerminatedInTheirLastCell) {
    UserRecord u;
    Basic(u, u"x");
    u.tanks.push_back(Tank(1, 1, 0, 1, 0));
    u.currentTankId = 1;
    std::vector<uint8_t> b = Bytes(u);
    // Writes the letter into all cells of a name, low byte first, and so leaves no terminator in
    // the file.
    auto fill = [&](size_t at, size_t cells) {
        for (size_t i = 0; i < cells; ++i) {
            b[at + 2 * i] = 'Z';
            b[at + 2 * i + 1] = 0;
        }
    };
    fill(0, 14);
    fill(156 + 12, 64);
    // The one fish follows the tank's counts, and the one object follows that fish 204 bytes
    // later. The names start at 48 in a fish and at 40 in an object.
    const size_t fish = 156 + 216 + 16;
    fill(fish + 48, 14);
    fill(fish + 204 + 40, 64);
    UserRecord r;
    ASSERT_TRUE(ReadUserFileBytes(b.data(), b.size(), r));
    // The reader gives up the last cell for the terminator: 14 cells leave 13 letters and 64 leave
    // 63.
    EXPECT_EQ(std::u16string(r.name), std::u16string(13, u'Z'));
    EXPECT_EQ(std::u16string(r.tanks[0]->name), std::u16string(63, u'Z'));
    EXPECT_EQ(std::u16string(r.tanks[0]->fish[0]->name), std::u16string(13, u'Z'));
    EXPECT_EQ(std::u16string(r.tanks[0]->objects[0]->name), std::u16string(63, u'Z'));
}

// Two tanks share id 4 and the first one wins, so the pointer must be to index 0. Id 9 matches no
// tank: the load still succeeds, but both the pointer and the stored id become none, the id as -1.
TEST(UserFileRead, CurrentTankIsTheFirstWithTheIdAndAnUnmatchedIdBecomesNone) {
    const struct {
        int32_t current;
        int32_t expectIndex;  // -1: no current tank
        int32_t expectId;
    } cases[] = {{4, 0, 4}, {7, 2, 7}, {9, -1, -1}, {-1, -1, -1}};
    for (const auto& c : cases) {
        UserRecord u;
        Basic(u, u"dup");
        u.tanks.push_back(Tank(4, 1, 0, 0, 0));
        u.tanks.push_back(Tank(4, 2, 0, 0, 0));
        u.tanks.push_back(Tank(7, 0, 0, 0, 0));
        u.currentTankId = c.current;
        std::vector<uint8_t> b = Bytes(u);
        UserRecord r;
        ASSERT_TRUE(ReadUserFileBytes(b.data(), b.size(), r));
        EXPECT_EQ(r.currentTankId, c.expectId) << c.current;
        if (c.expectIndex < 0) {
            EXPECT_EQ(r.currentTank, nullptr);
        } else {
            EXPECT_EQ(r.currentTank, r.tanks[c.expectIndex].get());
        }
    }
}

TEST_F(UserFileTest, AFailedSaveKeepsTheOldFile) {
    UserRecord u;
    Basic(u, u"keep");
    ASSERT_TRUE(u.SaveUser(false));
    const std::vector<uint8_t> old = ReadBytes("keep.usr");
    // Changes the record after the first save, so that a write which did get through would alter
    // the bytes compared below.
    u.tokens = 1;
    u.tanks.push_back(Tank(1, 1, 1, 1, 1));
    chmod("keep.usr", 0444);  // a read-only file cannot be replaced
    EXPECT_FALSE(u.SaveUser(false));
    EXPECT_EQ(ReadBytes("keep.usr"), old);
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(".")) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);  // no temporary file left behind
    // A read-only profile still loads: files that are only read are opened read-only.
    UserRecord r;
    EXPECT_TRUE(r.LoadUser(u"keep"));
    EXPECT_EQ(r.tokens, 3000);
}

TEST_F(UserFileTest, NamesMustBePlainFileStems) {
    fs::create_directories("sub");
    UserRecord outside;
    // Puts real user files where the refused names "sub/evil", "." and ".." would lead once ".usr"
    // is added. A load of these that fails does so because of the name, not because the file is
    // absent.
    Basic(outside, u"evil");
    ASSERT_TRUE(outside.SaveUser(false));
    fs::rename("evil.usr", "sub/evil.usr");
    fs::copy_file("sub/evil.usr", "..usr");
    fs::copy_file("sub/evil.usr", "...usr");
    const struct {
        std::u16string_view name;
        bool ok;
    } cases[] = {{u"bob", true},        {u"b.o.b", true}, {u"Anne Marie", true}, {u"", false},
                 {u".", false},         {u"..", false},   {u"...", false},       {u"sub/evil", false},
                 {u"sub\\evil", false}, {u"a\tb", false}, {u"a\x7F", false},     {u"a:b", false},
                 {u"a*", false},        {u"a?", false},   {u"a|b", false},       {u"a\"b", false}};
    for (const auto& c : cases) {
        // Makes an owned string, since a string_view does not promise the terminator that the
        // calls below depend on.
        std::u16string name(c.name);
        EXPECT_EQ(IsPlainFileStem(name.c_str(), 13), c.ok) << std::string(name.begin(), name.end());
        UserRecord u;
        Basic(u, name);
        // The save comes before the load: for the accepted names it creates the file that LoadUser
        // then has to find.
        EXPECT_EQ(u.SaveUser(false), c.ok) << std::string(name.begin(), name.end());
        UserRecord r;
        EXPECT_EQ(r.LoadUser(name.c_str()), c.ok) << std::string(name.begin(), name.end());
    }
    // The limit counts characters without the terminator, so 13 fit the 14 cells of a user name
    // and 14 are refused. A null name is refused too.
    EXPECT_FALSE(IsPlainFileStem(u"fourteenchars!", 13));
    EXPECT_TRUE(IsPlainFileStem(u"thirteen char", 13));
    EXPECT_FALSE(IsPlainFileStem(nullptr, 13));
}

// As with a damaged file, a failed open must come before any change to the record.
TEST_F(UserFileTest, AMissingProfileLeavesTheRecordAsItWas) {
    UserRecord r;
    Basic(r, u"here");
    r.tanks.push_back(Tank(2, 0, 0, 0, 0));
    EXPECT_FALSE(r.LoadUser(u"absent"));
    EXPECT_EQ(std::u16string(r.name), u"here");
    EXPECT_EQ(r.tanks.size(), 1u);
}

TEST(UserRecords, ConstructorsStartEveryFieldDefined) {
    FishRecord f;
    EXPECT_EQ(f.speciesId, -1);
    EXPECT_EQ(f.engineFishId, -1);
    EXPECT_EQ(f.healthPercent, 15000);
    EXPECT_EQ(f.growth, 1.0f);
    EXPECT_EQ(std::u16string(f.name), u"No Name");
    EXPECT_EQ(f.fresh, 0);
    EXPECT_EQ(f.agePercent, 0);
    // Looks at the object's raw bytes, because the checks also cover bytes that no named field
    // above reaches. The range from 88 to 203 is the snapshot, at the same offset as in the file.
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&f);
    for (size_t at : {25, 26, 27, 41, 42, 43, 81, 82, 83}) EXPECT_EQ(raw[at], 0) << at;
    for (size_t at = 88; at < 204; ++at) EXPECT_EQ(raw[at], 0) << at;
    ObjectRecord o;
    EXPECT_EQ(o.catalogueId, -1);
    EXPECT_EQ(o.category, 11);
    EXPECT_EQ(o.x, -1.0f);
    EXPECT_EQ(o.instanceId, -1);
    EXPECT_EQ(o.name[0], 0);
    TankRecord t;
    EXPECT_EQ(t.id, -1);
    EXPECT_EQ(t.catalogueId, -1);
    // The layout test reads this same 4 at offset 8 of a tank, since the Tank helper never sets
    // the kind.
    EXPECT_EQ(t.kind, 4);
    EXPECT_EQ(t.condition.waterQuality, 100);
    EXPECT_EQ(t.condition.lightOn, 1);
    EXPECT_EQ(t.condition.lightColor, 0);
    UserRecord u;
    EXPECT_EQ(u.currentTank, nullptr);
    EXPECT_TRUE(u.tanks.empty());
}

TEST(UserRecords, TeardownAndLookups) {
    UserRecord u;
    Full(u);
    // The lookup by handle searches the current tank, and Full leaves that pointer null.
    u.currentTank = u.tanks[0].get();
    // Category 1 searches the decorations, any other category the plants.
    EXPECT_EQ(u.FindTankObjectByHandle(1, 801), u.tanks[0]->objects[1].get());
    EXPECT_EQ(u.FindTankObjectByHandle(3, 700), u.tanks[0]->plants[0].get());
    EXPECT_EQ(u.FindTankObjectByHandle(9, 700), u.tanks[0]->plants[0].get());
    EXPECT_EQ(u.FindTankObjectByHandle(1, 700), nullptr);
    EXPECT_EQ(u.FindTankObjectByHandle(3, 801), nullptr);
    // Purchases are found by species, not by position: species 2 is second in the list 4, 2, 9.
    EXPECT_EQ(u.FindPurchaseRecord(2), u.purchases[1].get());
    EXPECT_EQ(u.FindPurchaseRecord(5), nullptr);
    // Clears the tanks, stock, purchases and current tank but not the storage, which needs
    // ClearStorageLists as well. A lookup with no current tank gives null.
    u.ClearUserRecord();
    EXPECT_TRUE(u.tanks.empty() && u.shopStock.empty() && u.purchases.empty());
    EXPECT_EQ(u.currentTank, nullptr);
    EXPECT_EQ(u.FindTankObjectByHandle(1, 801), nullptr);
    EXPECT_EQ(u.storageObjects.size(), 2u);  // the storage lists are left
    u.ClearStorageLists();
    EXPECT_TRUE(u.storageFish.empty() && u.storagePlants.empty() && u.storageObjects.empty() &&
                u.storageMainLights.empty());
}

TEST(UserRecords, ReleasingTheCurrentUserFreesItAndLeavesNone) {
    CAquariumApp app;
    app.ReleaseCurrentUser();  // none current: nothing to do
    EXPECT_EQ(app.m_pCurrentUser, nullptr);
    // The app holds the user as a raw pointer and ReleaseCurrentUser deletes it, so it must come
    // from new and must not be freed by the test.
    app.m_pCurrentUser = new UserRecord;
    Full(*app.m_pCurrentUser);
    app.ReleaseCurrentUser();  // the leak check of the sanitizer build sees every record freed
    EXPECT_EQ(app.m_pCurrentUser, nullptr);
}

TEST(UserRecords, SavingTheCurrentUserWritesTheMainFileAndTheBackupInTheirFolders) {
    TempDir dir;
    const fs::path game = dir.path() / "data", user = dir.path() / "data" / "sam", exe = dir.path() / "program";
    for (const fs::path& p : {game, user, exe}) fs::create_directories(p);
    // Turns each byte into one character, which suits folder names in plain ASCII.
    auto wide = [](const fs::path& p) {
        const std::string s = p.string();
        return std::u16string(s.begin(), s.end());
    };
    // Kept because SaveCurrentUser changes the folder of the whole process and leaves it at the
    // program folder. It is put back before the temporary folder goes away at the end of the test.
    const fs::path old = fs::current_path();
    CAquariumApp app;
    SetName(app.m_szGamePath, MAX_PATH, wide(game));
    SetName(app.m_szUserPath, MAX_PATH, wide(user));
    SetName(app.m_szExePath, MAX_PATH, wide(exe));
    app.m_pCurrentUser = new UserRecord;
    Full(*app.m_pCurrentUser);
    // The file names come from the name in the record, so this gives sam.usr and sam_bkup.usr in
    // place of full.usr.
    SetName(app.m_pCurrentUser->name, 14, u"sam");
    app.SaveCurrentUser(false);
    app.SaveCurrentUser(true);
    EXPECT_EQ(fs::current_path(), exe);
    fs::current_path(old);
    const std::vector<uint8_t> bytes = Bytes(*app.m_pCurrentUser);
    EXPECT_EQ(ReadBytes(game / "sam.usr"), bytes);
    EXPECT_EQ(ReadBytes(user / "sam_bkup.usr"), bytes);
    // The user folder lies inside the game folder, so this makes sure that the backup went into
    // the inner one and not beside the main file.
    EXPECT_FALSE(fs::exists(game / "sam_bkup.usr"));
    app.ReleaseCurrentUser();
}
