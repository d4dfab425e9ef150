// 3MF in the web build, which has no libzip: primgen's parts (threemf_parts.h),
// the same text, in a ZIP whose entries are stored rather than deflated.
#include "mesh_writers.h"
#include "threemf_parts.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace prim {

namespace {

// ZIP's CRC-32 (the polynomial 0xEDB88320, reflected), carried on over `bytes`.
std::uint32_t crc32(std::uint32_t crc, const std::string& bytes)
{
    // Built once, on the first call: entry n is byte n taken through eight shift steps, so the
    // loop below handles a whole byte per lookup.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; n++) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; k++)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Undoes the inversion made on return, so a part can be fed piece by piece, starting from 0,
    // and give the same CRC as in one run.
    std::uint32_t c = ~crc;
    for (unsigned char b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return ~c;
}

// Low byte first, as ZIP stores its numbers: through put32, 0x04034b50 comes out as the bytes 50
// 4B 03 04.
void put16(std::string& s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

} // namespace

// Writes each part as a local header followed by its bytes, while the matching central directory
// entries gather in memory; the directory and the end record follow the last part. CRC and size
// are worked out before the header goes out, so nothing written has to be patched later.
bool writeThreeMf(OutputFile& out, const Scene& scene, LengthUnit unit, std::string& error)
{
    if (!closedForThreeMf(out, scene, error))
        return false;
    const auto fixedPart = [](const char* text) {
        ThreeMfModel part;
        part.pieces.push_back({text, std::strlen(text)});
        // The size goes into the headers, so it has to equal the total length of the pieces'
        // bytes.
        part.size = part.pieces[0].textSize;
        return part;
    };
    // In the order the native writer adds them.
    const std::pair<const char*, ThreeMfModel> parts[] = {{"[Content_Types].xml", fixedPart(threeMfContentTypes)},
                                                          {"_rels/.rels", fixedPart(threeMfRelationships)},
                                                          {"3D/3dmodel.model", threeMfModel(scene, unit)}};
    std::string directory;
    std::uint32_t offset = 0;
    for (const auto& [name, part] : parts) {
        // Sizes and offsets are 32-bit fields, in which 0xFFFFFFFF is ZIP64's marker; at offset 0
        // the largest part accepted is therefore 0xFFFFFFFE bytes.
        if (part.size >= 0xFFFFFFFFu - offset) {
            error = cannotWrite(out.path, "the model is too large for a 3MF file without ZIP64");
            return false;
        }
        std::uint32_t crc = 0;
        for (const ThreeMfModel::Piece& piece : part.pieces)
            crc = crc32(crc, piece.bytes);
        const std::uint32_t size = std::uint32_t(part.size);
        const unsigned nameLength = unsigned(std::strlen(name));
        std::string header;
        put32(header, 0x04034b50);  // a local file header
        put16(header, 20);          // version 2.0 needed
        put16(header, 0);           // no flags
        put16(header, 0);           // stored
        put16(header, 0);           // time
        put16(header, 0x21);        // date: 1980-01-01
        put32(header, crc);
        // Compressed and uncompressed size, equal because the entry is stored.
        put32(header, size);
        put32(header, size);
        put16(header, nameLength);
        put16(header, 0);
        header += name;
        writeBytes(out, header.data(), header.size());
        for (const ThreeMfModel::Piece& piece : part.pieces)
            writeBytes(out, piece.bytes.data(), piece.bytes.size());
        put32(directory, 0x02014b50);  // its entry in the central directory
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, nameLength);
        put16(directory, 0);  // extra
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        // Where this entry's local header starts, so offset may only advance after this. The first
        // is at 0; its header takes 30 bytes plus 19 for the name, which puts the second at 49
        // plus the first part's size.
        put32(directory, offset);
        directory += name;
        offset += std::uint32_t(header.size()) + size;
    }
    std::string end;
    // The end of central directory record, by which readers find the directory.
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    // Entries on this disk, then in total; both must match the number of parts above.
    put16(end, 3);
    put16(end, 3);
    put32(end, std::uint32_t(directory.size()));
    // offset is now just past the last part, which is where the directory begins.
    put32(end, offset);
    put16(end, 0);
    writeBytes(out, directory.data(), directory.size());
    writeBytes(out, end.data(), end.size());
    // Failed writes are picked up here, from the text held in out.error; empty means success.
    error = out.error;
    return error.empty();
}

} // namespace prim
