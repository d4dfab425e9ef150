// 3MF in the web build, which has no lib3mf (nor libzip): the package primgen's
// lib3mf writes, made here. The three parts are lib3mf's text for the same
// model (its layout, the fixed UUIDs of threemf_parts.h, its coordinates: the
// float times 10^6 in float arithmetic, cut to a whole number, as six decimals,
// 0 as "0"), in a ZIP whose entries are stored rather than deflated: another
// file, the same parts.
#include "mesh_report.h"
#include "mesh_writers.h"
#include "threemf_parts.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace prim {

namespace {

const char* unitName(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Centimetre: return "centimeter";
    case LengthUnit::Inch: return "inch";
    case LengthUnit::Millimetre: break;
    }
    return "millimeter";
}

std::string escaped(const std::string& text)
{
    std::string s;
    for (char c : text)
        switch (c) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '"': s += "&quot;"; break;
        case '\'': s += "&apos;"; break;
        default: s += c;
        }
    return s;
}

// A coordinate as lib3mf writes it.
void coordinate(std::string& s, float v)
{
    const std::int64_t micro = std::int64_t(v * 1e6f);
    if (micro == 0) {
        s += '0';
        return;
    }
    char text[40];
    const std::uint64_t a = micro < 0 ? std::uint64_t(-micro) : std::uint64_t(micro);
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%06" PRIu64, micro < 0 ? "-" : "", a / 1000000, a % 1000000);
    s += text;
}

std::string modelPart(const Scene& scene, LengthUnit unit)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<model "
                    "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\" unit=\"";
    s += unitName(unit);
    s += "\" xml:lang=\"en-US\" xmlns:m=\"http://schemas.microsoft.com/3dmanufacturing/material/2015/02\" "
         "xmlns:p=\"http://schemas.microsoft.com/3dmanufacturing/production/2015/06\" "
         "xmlns:b=\"http://schemas.microsoft.com/3dmanufacturing/beamlattice/2017/02\" "
         "xmlns:s=\"http://schemas.microsoft.com/3dmanufacturing/slice/2015/07\">\n\t<resources>\n"
         "\t\t<basematerials id=\"1\">\n";
    for (const SceneObject& o : scene.objects) {
        if (o.mesh.triangles.empty())
            continue;
        char colour[16];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X%02X", colourByte(o.diffuse[0]), colourByte(o.diffuse[1]),
                      colourByte(o.diffuse[2]), colourByte(o.diffuse[3]));
        s += "\t\t\t<base name=\"" + escaped(o.name) + "\" displaycolor=\"" + colour + "\" />\n";
    }
    s += "\t\t</basematerials>\n";
    std::size_t number = 0;
    for (const SceneObject& o : scene.objects) {
        const Mesh& m = o.mesh;
        if (m.triangles.empty())
            continue;
        number++;
        s += "\t\t<object id=\"" + std::to_string(number + 1) + "\" name=\"" + escaped(o.name) +
             "\" type=\"model\" p:UUID=\"" + threeMfUuid(1, number) + "\" pid=\"1\" pindex=\"" +
             std::to_string(number - 1) + "\">\n\t\t\t<mesh>\n\t\t\t\t<vertices>\n";
        const std::size_t positions = m.positionIds.empty() ? m.vertexCount() : positionCount(m);
        for (std::size_t v = 0; v < positions; v++) {
            // z up: x, y, z -> x, -z, y (mesh_writers.h).
            s += "\t\t\t\t\t<vertex x=\"";
            coordinate(s, m.positions[3 * v]);
            s += "\" y=\"";
            coordinate(s, -m.positions[3 * v + 2]);
            s += "\" z=\"";
            coordinate(s, m.positions[3 * v + 1]);
            s += "\" />\n";
        }
        s += "\t\t\t\t</vertices>\n\t\t\t\t<triangles>\n";
        for (std::size_t t = 0; t < m.triangleCount(); t++) {
            std::uint32_t c[3];
            for (int k = 0; k < 3; k++) {
                const std::uint32_t v = m.triangles[3 * t + std::size_t(k)];
                c[k] = m.positionIds.empty() ? v : m.positionIds[v];
            }
            char text[96];
            std::snprintf(text, sizeof text, "\t\t\t\t\t<triangle v1=\"%u\" v2=\"%u\" v3=\"%u\" />\n", c[0], c[1], c[2]);
            s += text;
        }
        s += "\t\t\t\t</triangles>\n\t\t\t</mesh>\n\t\t</object>\n";
    }
    s += "\t</resources>\n\t<build p:UUID=\"" + threeMfUuid(0, 0) + "\">\n";
    for (std::size_t k = 1; k <= number; k++)
        s += "\t\t<item objectid=\"" + std::to_string(k + 1) + "\" p:UUID=\"" + threeMfUuid(2, k) + "\" />\n";
    s += "\t</build>\n</model>\n";
    return s;
}

const char contentTypes[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "\t<Default Extension=\"jpeg\" ContentType=\"image/jpeg\" />\n"
    "\t<Default Extension=\"jpg\" ContentType=\"image/jpeg\" />\n"
    "\t<Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\" />\n"
    "\t<Default Extension=\"png\" ContentType=\"image/png\" />\n"
    "\t<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\" />\n"
    "\t<Default Extension=\"texture\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodeltexture\" />\n"
    "</Types>\n";

const char relationships[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "\t<Relationship Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\" "
    "Target=\"/3D/3dmodel.model\" Id=\"rel0\" />\n"
    "</Relationships>\n";

// ZIP's CRC-32 (the polynomial 0xEDB88320, reflected).
std::uint32_t crc32(const std::string& bytes)
{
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
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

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

bool writeThreeMf(OutputFile& out, const Scene& scene, LengthUnit unit, std::string& error)
{
    if (!closedForThreeMf(out, scene, error))
        return false;
    const std::pair<const char*, std::string> parts[] = {
        {"3D/3dmodel.model", modelPart(scene, unit)},
        {"[Content_Types].xml", contentTypes},
        {"_rels/.rels", relationships},
    };
    std::string directory;
    std::uint32_t offset = 0;
    for (const auto& [name, data] : parts) {
        if (data.size() >= 0xFFFFFFFFu - offset) {
            error = cannotWrite(out.path, "the model is too large for a 3MF file without ZIP64");
            return false;
        }
        const std::uint32_t crc = crc32(data), size = std::uint32_t(data.size());
        const unsigned nameLength = unsigned(std::strlen(name));
        std::string header;
        put32(header, 0x04034b50);  // a local file header
        put16(header, 20);          // version 2.0 needed
        put16(header, 0);           // no flags
        put16(header, 0);           // stored
        put16(header, 0);           // time
        put16(header, 0);           // date
        put32(header, crc);
        put32(header, size);
        put32(header, size);
        put16(header, nameLength);
        put16(header, 0);
        header += name;
        writeBytes(out, header.data(), header.size());
        writeBytes(out, data.data(), data.size());
        put32(directory, 0x02014b50);  // its entry in the central directory
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, nameLength);
        put16(directory, 0);  // extra
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += name;
        offset += std::uint32_t(header.size()) + size;
    }
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, 3);
    put16(end, 3);
    put32(end, std::uint32_t(directory.size()));
    put32(end, offset);
    put16(end, 0);
    writeBytes(out, directory.data(), directory.size());
    writeBytes(out, end.data(), end.size());
    error = out.error;
    return error.empty();
}

} // namespace prim
