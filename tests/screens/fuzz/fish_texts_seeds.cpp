// Seeds of the fish model texts target: a fish header with all three texts, one with a description
// that fills its slot, and another model kind.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Write(const std::string& folder, const char* name, int32_t kind, const std::u16string& zoo,
           size_t descriptionUnits) {
    std::vector<uint8_t> data(8 + 1152, 0);
    for (int i = 0; i < 4; ++i) data[size_t(i)] = static_cast<uint8_t>(kind >> (8 * i));
    auto put = [&](size_t unit, const std::u16string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            data[8 + 2 * (unit + i)] = static_cast<uint8_t>(text[i] & 0xFF);
            data[8 + 2 * (unit + i) + 1] = static_cast<uint8_t>(text[i] >> 8);
        }
    };
    put(0, u"Clownfish");
    put(64, zoo);
    put(128, std::u16string(descriptionUnits, u'd'));
    FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!f) return;
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    Write(argv[1], "fish", 0, u"Amphiprion ocellaris", 40);
    Write(argv[1], "full", 0, std::u16string(64, u'z'), 448);
    Write(argv[1], "plant", 3, u"Vallisneria", 10);
    return 0;
}
