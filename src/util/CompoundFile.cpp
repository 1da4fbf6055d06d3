/*
 * Builds a compound document wholly in memory. The stream is padded and measured first, because
 * every later position follows from its sector count. The allocation table is then filled as
 * numbers, and the header, stream, directory, table and extra table lists are written into one
 * zero-filled string at computed offsets. Nothing is appended after that string is sized, so the
 * layout arithmetic and the writes must agree.
 */
#include "util/CompoundFile.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace util {

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kIdsPerSector = kSector / 4;
// The header's list starts at byte 76 and fills it to the end: 76 + 4 * 109 = 512.
constexpr uint32_t kHeaderDifat = 109;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kMiniStreamCutoff = 4096;

// Writes the low byte first, whatever the machine's order; out must already reach at + 1.
void put16(std::string& out, size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Rounds up: 4097 bytes in 512-byte sectors give 9. The sum is done in 64 bits so it cannot wrap.
uint32_t ceilDiv(uint64_t a, uint64_t b) {
    return static_cast<uint32_t>((a + b - 1) / b);
}

// One 128-byte directory entry.
std::string dirEntry(std::u16string_view name, uint8_t type, uint32_t child, uint32_t start,
                     uint32_t size) {
    std::string e(128, '\0');
    if (type != 0) {
        for (size_t i = 0; i < name.size(); ++i) put16(e, 2 * i, name[i]);
        // The length is in bytes and counts the terminating zero: "Root Entry" gives 2 * 11 = 22.
        put16(e, 64, static_cast<uint16_t>(2 * (name.size() + 1)));
        e[66] = static_cast<char>(type);
        e[67] = 1;  // black in the red-black tree of siblings
    }
    put32(e, 68, kNoStream);  // left sibling
    put32(e, 72, kNoStream);  // right sibling
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

}  // namespace

std::string compoundFile(std::u16string_view streamName, std::string_view stream) {
    // 31 units plus the terminator fill the 64 bytes an entry has for its name.
    if (streamName.empty() || streamName.size() > 31)
        throw std::invalid_argument("Nome de fluxo inválido no documento composto.");
    std::string data(stream);
    // The directory records the padded size, so a reader of a 10-byte stream gets 4096 bytes.
    if (data.size() < kMiniStreamCutoff) data.resize(kMiniStreamCutoff, '\0');
    // Sizes and sector counts are kept in 32 bits from here on.
    if (data.size() > 0xFFFFFFFFull - kSector)
        throw std::runtime_error("Fluxo grande demais para o documento composto.");

    // Sector layout: stream, directory, allocation table (FAT), then the
    // sectors that list the FAT sectors beyond the 109 the header holds.
    const uint32_t streamSectors = ceilDiv(data.size(), kSector);
    const uint32_t dirSectors = 1;
    uint32_t fatSectors = 0, difatSectors = 0;
    // The table also describes its own sectors, so its size is repeated until it settles. With 127
    // stream sectors and the directory, 128 sectors need 1 table sector; that makes 129, which
    // need 2; 130 still need 2, and the loop ends.
    for (;;) {
        uint32_t total = streamSectors + dirSectors + fatSectors + difatSectors;
        uint32_t needFat = ceilDiv(total, kIdsPerSector);
        // Only 127 of the 128 slots list table sectors; the last one links to the next list.
        uint32_t needDifat =
            needFat > kHeaderDifat ? ceilDiv(needFat - kHeaderDifat, kIdsPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const uint32_t dirStart = streamSectors;
    const uint32_t fatStart = dirStart + dirSectors;
    const uint32_t difatStart = fatStart + fatSectors;
    const uint32_t totalSectors = difatStart + difatSectors;

    // Slots past the last sector of the file stay marked as free.
    std::vector<uint32_t> fat(static_cast<size_t>(fatSectors) * kIdsPerSector, kFreeSect);
    for (uint32_t i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 == streamSectors ? kEndOfChain : i + 1;
    fat[dirStart] = kEndOfChain;
    for (uint32_t i = 0; i < fatSectors; ++i) fat[fatStart + i] = kFatSect;
    for (uint32_t i = 0; i < difatSectors; ++i) fat[difatStart + i] = kDifSect;

    // The extra sector is the header, which has no sector number.
    std::string out(kSector * (static_cast<size_t>(totalSectors) + 1), '\0');
    // Header.
    static constexpr unsigned char kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (size_t i = 0; i < sizeof kSignature; ++i) out[i] = static_cast<char>(kSignature[i]);
    put16(out, 24, 0x003E);  // minor version
    put16(out, 26, 0x0003);  // major version: 512-byte sectors
    put16(out, 28, 0xFFFE);  // little-endian
    put16(out, 30, 9);       // sector size 2^9
    put16(out, 32, 6);       // small sector size 2^6
    put32(out, 44, fatSectors);
    put32(out, 48, dirStart);
    put32(out, 56, kMiniStreamCutoff);
    put32(out, 60, kEndOfChain);  // no small-sector table
    put32(out, 64, 0);
    put32(out, 68, difatSectors ? difatStart : kEndOfChain);
    put32(out, 72, difatSectors);
    for (uint32_t i = 0; i < kHeaderDifat; ++i)
        put32(out, 76 + 4 * i, i < fatSectors ? fatStart + i : kFreeSect);

    // Sector 0 follows the header, so it starts at byte 512.
    auto sectorAt = [&](uint32_t sector) { return kSector * (static_cast<size_t>(sector) + 1); };
    out.replace(sectorAt(0), data.size(), data);

    // Four entries of 128 bytes fill the directory sector. The root's child is entry 1, the
    // stream, which starts at sector 0.
    std::string dir = dirEntry(u"Root Entry", 5, 1, kEndOfChain, 0) +
                      dirEntry(streamName, 2, kNoStream, 0, static_cast<uint32_t>(data.size())) +
                      dirEntry(u"", 0, kNoStream, 0, 0) + dirEntry(u"", 0, kNoStream, 0, 0);
    out.replace(sectorAt(dirStart), dir.size(), dir);

    // The table's sectors are consecutive, so it is written as one run.
    for (size_t i = 0; i < fat.size(); ++i) put32(out, sectorAt(fatStart) + 4 * i, fat[i]);

    // Each extra DIFAT sector lists 127 FAT sectors and links to the next.
    for (uint32_t d = 0; d < difatSectors; ++d) {
        size_t at = sectorAt(difatStart + d);
        for (uint32_t i = 0; i < kIdsPerSector - 1; ++i) {
            // The numbering goes on from the header's list: sector 0 starts at index 109, sector 1
            // at 236.
            uint32_t fatIndex = kHeaderDifat + d * (kIdsPerSector - 1) + i;
            put32(out, at + 4 * i, fatIndex < fatSectors ? fatStart + fatIndex : kFreeSect);
        }
        put32(out, at + 4 * (kIdsPerSector - 1),
              d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
    }
    return out;
}

}  // namespace util
