// Content files for the catalogue tests, written byte by byte at the header offsets the catalogues read.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cattest {

// A zero-filled buffer of fixed size. Put and Name do not grow it, so offset plus length must stay
// within the size given to the constructor; both return the object so that calls chain.
class Bytes {
public:
    explicit Bytes(size_t size) : m_b(size, 0) {}
    // The width written is that of T, so an argument must already have the field's type. memcpy
    // allows offsets that are not aligned for T.
    template <class T>
    Bytes& Put(size_t at, T v) {
        memcpy(m_b.data() + at, &v, sizeof v);
        return *this;
    }
    // Copies two bytes per character and no terminator; the zeros already in the buffer end the
    // name.
    Bytes& Name(size_t at, const std::u16string& name) {
        memcpy(m_b.data() + at, name.data(), name.size() * 2);
        return *this;
    }
    const std::vector<uint8_t>& Data() const { return m_b; }

private:
    std::vector<uint8_t> m_b;
};

// Model headers of each kind (extra bytes stand for the mesh that follows).
inline Bytes ModelHeader(int32_t kind, int32_t id, const std::u16string& name, int32_t price, size_t size) {
    Bytes b(size);
    b.Put(0, kind).Put(4, id).Name(8, name).Put(1160, price);
    return b;
}
inline Bytes Basic(int32_t kind, int32_t id, const std::u16string& name, int32_t price, float minX, float minZ,
                   float maxX, float maxY, float maxZ, int32_t equipmentType = 0, int32_t equipmentValue = 0) {
    Bytes b = ModelHeader(kind, id, name, price, 6120 + 64);
    // Offset 6076, between minX and minZ, is left at zero, so minY is 0 in these models.
    b.Put(6072, minX).Put(6080, minZ).Put(6084, maxX).Put(6088, maxY).Put(6092, maxZ);
    b.Put(6108, equipmentType).Put(6112, equipmentValue);
    return b;
}
inline Bytes Tank(int32_t id, const std::u16string& name, int32_t price, float minX, float minZ, float maxX, float maxZ,
                  float water) {
    Bytes b = ModelHeader(2, id, name, price, 6168 + 64);
    // The Y bounds at 6132 and 6144 stay zero, as callers give only the X and Z extents.
    b.Put(6064, water).Put(6128, minX).Put(6136, minZ).Put(6140, maxX).Put(6148, maxZ);
    return b;
}
inline Bytes Fish(int32_t id, const std::u16string& name, int32_t price, float scale, int32_t standardSize,
                  int32_t followDays) {
    Bytes b = ModelHeader(0, id, name, price, 8376 + 384 + 64);
    // The last two fields lie in the 384-byte block that starts at 8376, at 8612 and 8512 in the
    // file.
    b.Put(1200, scale).Put(8376 + 236, standardSize).Put(8376 + 136, followDays);
    return b;
}
inline Bytes ImageSet(const std::u16string& name) {
    Bytes b(4420 + 32);
    // The name starts at 4 here, not at 8 as in the model headers, because no id comes before it.
    b.Put(0, int32_t(0)).Name(4, name);
    return b;
}

// Creates the folders on the way and replaces an existing file of that name.
inline void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void Write(const std::filesystem::path& path, const Bytes& bytes) { Write(path, bytes.Data()); }

inline std::string Utf8(const char16_t* s) {
    std::string out;
    // Works per UTF-16 unit: anything from 0x80 up becomes one question mark, so a surrogate pair
    // gives two.
    for (; *s; ++s) out += static_cast<char>(*s < 0x80 ? *s : '?');
    return out;
}

}  // namespace cattest
