// Writes seeds for catalogue_fuzz into a folder: one well-formed header of each kind and an image set,
// each behind its reader byte.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds zero-filled bodies of fixed sizes, patches single fields into them with Put and has Seed
// write each behind its reader byte. Put copies as many bytes as the value's type has and checks
// no bounds, so the buffer must already reach past the offset and the type must be spelled out.
template <class T>
void Put(std::vector<uint8_t>& b, size_t at, T v) {
    memcpy(b.data() + at, &v, sizeof v);
}

// A file that does not open is skipped without a message, so the folder must exist beforehand.
void Seed(const std::string& folder, const char* name, uint8_t reader, const std::vector<uint8_t>& body) {
    const std::string path = folder + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fputc(reader, f);
    fwrite(body.data(), 1, body.size(), f);
    fclose(f);
}

std::vector<uint8_t> Model(int32_t kind, size_t size) {
    std::vector<uint8_t> b(size, 0);
    Put(b, 0, kind);
    Put(b, 4, int32_t(7));
    const char16_t name[] = u"Seed";
    memcpy(b.data() + 8, name, sizeof name);
    Put(b, 1160, int32_t(100));
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string out = argv[1];
    std::vector<uint8_t> fish = Model(0, 8376 + 384);
    Put(fish, 1200, 1.5f);
    Put(fish, 8376 + 236, int32_t(16384));
    Seed(out, "fish", 0, fish);
    Seed(out, "basic", 1, Model(1, 6120));
    std::vector<uint8_t> tank = Model(2, 6168);
    Put(tank, 6064, 32.0f);
    Put(tank, 6140, 60.0f);
    Put(tank, 6148, 30.0f);
    Seed(out, "tank", 2, tank);
    Seed(out, "plant", 3, Model(3, 6120));
    std::vector<uint8_t> set(4420, 0);
    const char16_t name[] = u"Sand";
    memcpy(set.data() + 4, name, sizeof name);
    Seed(out, "set", 4, set);
    // The text clown.fshx as 20 bytes of UTF-16, which the target also tries as a file name.
    Seed(out, "name", 1, {'c', 0, 'l', 0, 'o', 0, 'w', 0, 'n', 0, '.', 0, 'f', 0, 's', 0, 'h', 0, 'x', 0});
    return 0;
}
