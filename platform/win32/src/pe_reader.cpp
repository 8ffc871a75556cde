#include "pe_reader.h"

#include <cstdint>

namespace win32::rsrc {

namespace {

constexpr size_t kDosLfanewOffset = 0x3C;
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr WORD kPe32Magic = 0x10B;
constexpr WORD kPe32PlusMagic = 0x20B;
constexpr DWORD kResourceDirectoryIndex = 2;
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kDataEntrySize = 16;
constexpr DWORD kHighBit = 0x80000000u;
constexpr size_t kNameBytesFloor = 1 << 20;

struct Section {
    DWORD virtualAddress;
    DWORD virtualSize;
    DWORD rawSize;
    DWORD rawOffset;
};

class PeImage {
public:
    PeImage(const BYTE* image, size_t size) : m_reader(image, size) {}

    bool ReadHeaders() {
        if (m_reader.size() < 2 || m_reader.at(0)[0] != 'M' || m_reader.at(0)[1] != 'Z') return false;
        DWORD lfanew = 0;
        if (!m_reader.U32(kDosLfanewOffset, lfanew)) return false;
        if (!m_reader.Has(lfanew, 4 + kFileHeaderSize)) return false;
        const BYTE* sig = m_reader.at(lfanew);
        if (sig[0] != 'P' || sig[1] != 'E' || sig[2] != 0 || sig[3] != 0) return false;

        const size_t fileHeader = size_t(lfanew) + 4;
        WORD sectionCount = 0, optionalSize = 0;
        m_reader.U16(fileHeader + 2, sectionCount);
        m_reader.U16(fileHeader + 16, optionalSize);
        const size_t optional = fileHeader + kFileHeaderSize;
        if (!m_reader.Has(optional, optionalSize)) return false;

        WORD magic = 0;
        if (optionalSize < 2 || !m_reader.U16(optional, magic)) return false;
        size_t countOffset;
        if (magic == kPe32Magic) {
            countOffset = 92;
        } else if (magic == kPe32PlusMagic) {
            countOffset = 108;
        } else {
            return false;
        }
        DWORD directoryCount = 0;
        if (countOffset + 4 > optionalSize || !m_reader.U32(optional + countOffset, directoryCount)) return false;
        const size_t directories = countOffset + 4;
        if (directoryCount > (optionalSize - directories) / 8) return false;
        if (directoryCount > kResourceDirectoryIndex) {
            const size_t at = optional + directories + 8 * kResourceDirectoryIndex;
            m_reader.U32(at, m_resourceRva);
            m_reader.U32(at + 4, m_resourceSize);
        }

        const size_t table = optional + optionalSize;
        if (!m_reader.Has(table, size_t(sectionCount) * kSectionHeaderSize)) return false;
        for (WORD i = 0; i < sectionCount; ++i) {
            const size_t at = table + size_t(i) * kSectionHeaderSize;
            Section s{};
            m_reader.U32(at + 8, s.virtualSize);
            m_reader.U32(at + 12, s.virtualAddress);
            m_reader.U32(at + 16, s.rawSize);
            m_reader.U32(at + 20, s.rawOffset);
            // A section whose file data is cut off means a truncated image.
            if (s.rawSize != 0 && !m_reader.Has(s.rawOffset, s.rawSize)) return false;
            m_sections.push_back(s);
        }
        return true;
    }

    bool HasResources() const { return m_resourceRva != 0 && m_resourceSize != 0; }

    // The file range of [rva, rva + size) when it lies in one section's file data.
    bool MapRange(DWORD rva, DWORD size, size_t& offset, size_t& sectionEnd) const {
        for (const Section& s : m_sections) {
            if (rva < s.virtualAddress) continue;
            const uint64_t into = uint64_t(rva) - s.virtualAddress;
            if (into > s.rawSize || size > s.rawSize - into) continue;
            offset = size_t(s.rawOffset) + size_t(into);
            sectionEnd = size_t(s.rawOffset) + s.rawSize;
            return true;
        }
        return false;
    }

    bool ReadResources(std::vector<ResourceEntry>& out) {
        size_t base = 0, end = 0;
        if (!MapRange(m_resourceRva, kDirectoryHeaderSize, base, end)) return false;
        m_tree = ByteReader(m_reader.at(base), end - base);
        // Subdirectories may be shared, so bound the leaves by what the tree could hold without sharing.
        m_leafLimit = m_tree.size() / kDirectoryEntrySize;
        // Each leaf carries its own copy of its type's and name's text: shared long names must not make
        // a small tree cost many times its size.
        m_nameBytesLimit = 4 * m_tree.size() + kNameBytesFloor;
        ResourceEntry current;
        return ReadDirectory(0, 0, current, out);
    }

private:
    bool ReadName(DWORD field, ResourceId& id) const {
        if (!(field & kHighBit)) {
            if (field > 0xFFFF) return false;
            id.isString = false;
            id.ordinal = WORD(field);
            id.text.clear();
            return true;
        }
        const size_t at = field & ~kHighBit;
        WORD length = 0;
        if (!m_tree.U16(at, length) || length == 0 || !m_tree.Has(at + 2, size_t(length) * 2)) return false;
        id.isString = true;
        id.text.clear();
        for (WORD i = 0; i < length; ++i) {
            WORD c = 0;
            m_tree.U16(at + 2 + size_t(i) * 2, c);
            id.text += UpcaseNameChar(char16_t(c));
        }
        return true;
    }

    // Level 0 holds types, level 1 names, level 2 languages whose entries point at data entries.
    bool ReadDirectory(size_t at, int level, ResourceEntry& current, std::vector<ResourceEntry>& out) {
        WORD named = 0, numbered = 0;
        if (!m_tree.Has(at, kDirectoryHeaderSize)) return false;
        m_tree.U16(at + 12, named);
        m_tree.U16(at + 14, numbered);
        const size_t count = size_t(named) + numbered;
        const size_t first = at + kDirectoryHeaderSize;
        if (!m_tree.Has(first, count * kDirectoryEntrySize)) return false;
        for (size_t i = 0; i < count; ++i) {
            DWORD nameField = 0, target = 0;
            m_tree.U32(first + i * kDirectoryEntrySize, nameField);
            m_tree.U32(first + i * kDirectoryEntrySize + 4, target);
            const bool isDirectory = (target & kHighBit) != 0;
            const size_t targetAt = target & ~kHighBit;
            if (level < 2) {
                if (!isDirectory) return false;
                ResourceId& id = level == 0 ? current.type : current.name;
                if (!ReadName(nameField, id)) return false;
                if (!ReadDirectory(targetAt, level + 1, current, out)) return false;
                continue;
            }
            if (isDirectory || (nameField & kHighBit) || nameField > 0xFFFF) return false;
            if (out.size() >= m_leafLimit) return false;
            DWORD dataRva = 0, dataSize = 0;
            if (!m_tree.Has(targetAt, kDataEntrySize)) return false;
            m_tree.U32(targetAt, dataRva);
            m_tree.U32(targetAt + 4, dataSize);
            size_t offset = 0, sectionEnd = 0;
            if (!MapRange(dataRva, dataSize, offset, sectionEnd)) return false;
            const size_t nameBytes = (current.type.text.size() + current.name.text.size()) * sizeof(char16_t);
            if (nameBytes > m_nameBytesLimit - m_nameBytes) return false;
            m_nameBytes += nameBytes;
            ResourceEntry entry = current;
            entry.language = WORD(nameField);
            entry.data = m_reader.at(offset);
            entry.size = dataSize;
            out.push_back(std::move(entry));
        }
        return true;
    }

    ByteReader m_reader;
    ByteReader m_tree{nullptr, 0};
    std::vector<Section> m_sections;
    DWORD m_resourceRva = 0;
    DWORD m_resourceSize = 0;
    size_t m_leafLimit = 0;
    size_t m_nameBytes = 0;
    size_t m_nameBytesLimit = 0;
};

}  // namespace

bool ReadPeImage(const BYTE* image, size_t size, std::vector<ResourceEntry>& entries) {
    PeImage pe(image, size);
    if (!pe.ReadHeaders()) return false;
    if (!pe.HasResources()) return true;
    std::vector<ResourceEntry> found;
    if (!pe.ReadResources(found)) return false;
    for (ResourceEntry& e : found) entries.push_back(std::move(e));
    return true;
}

}  // namespace win32::rsrc
