// The 3MF package's parts as text (threemf_parts.h), for both 3MF writers.
#include "threemf_parts.h"

#include "parallel_blocks.h"
#include "portable.h"
#include "solid.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace prim {

namespace {

// Builds the model XML as an ordered list of pieces, which joined in order are the whole document.
// threeMfModel collects small text in one string and hands it over as a piece before each mesh;
// appendMesh then adds the vertex and triangle blocks, formatted on several threads. Each piece
// passes once through finishPiece, so `pack` may run on several pieces at once.
const char* unitName(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Centimetre: return "centimeter";
    case LengthUnit::Inch: return "inch";
    case LengthUnit::Millimetre: break;
    }
    return "millimeter";
}

// Text as an XML attribute's value.
void appendEscaped(std::string& out, const std::string& text)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // XML 1.0 takes no control characters but tab, newline and return.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                // Byte 0x01 becomes the four characters \x01, which fit with their terminator. The
                // unsigned casts keep UTF-8 bytes from 0x80 up from counting as negative, and so
                // as controls, where char is signed.
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
                out += hex;
            } else {
                out += c;
            }
        }
    }
}

// The shortest decimal that reads back as f (no "-0": 3MF readers need none).
char* appendFloat(char* at, float f)
{
    // Negative zero compares equal to 0, so this drops its sign; the negated coordinate in
    // appendMesh turns each plain 0 into one.
    if (f == 0.0f)
        f = 0.0f;
    return shortestText(at, at + 32, f);
}

char* appendUint(char* at, std::uint32_t u) { return std::to_chars(at, at + 16, u).ptr; }

char* appendText(char* at, const char* text)
{
    const std::size_t n = std::strlen(text);
    std::memcpy(at, text, n);
    return at + n;
}

// Blocks of `count` lines, each formatted by `line(k, buffer)` (returning its
// end), as pieces.
// The model being made, and what is done with each piece once made.
struct ModelText {
    ThreeMfModel model;
    void (*pack)(ThreeMfModel::Piece&);
};

void finishPiece(ModelText& text, ThreeMfModel::Piece& piece)
{
    // Taken before `pack`, which may replace the bytes with shorter ones; the model's size is
    // summed from these lengths.
    piece.textSize = piece.bytes.size();
    if (text.pack)
        text.pack(piece);
}

void appendPiece(ModelText& text, std::string bytes)
{
    text.model.pieces.push_back({std::move(bytes)});
    finishPiece(text, text.model.pieces.back());
}

template <class Line>
void appendLines(ModelText& text, std::size_t count, Line line)
{
    constexpr std::size_t linesABlock = std::size_t(1) << 16;
    const std::size_t first = text.model.pieces.size();
    // All slots exist before the threads start, so each block writes only its own piece and no
    // reallocation moves one in use. The block number fixes the order, whichever thread ends
    // first.
    text.model.pieces.resize(first + detail::blocks(count, linesABlock));
    detail::parallelFor(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
        ThreeMfModel::Piece& piece = text.model.pieces[first + block];
        piece.bytes.reserve((end - begin) * 80);
        // A vertex line fits: 25 characters of markup and three numbers of at most 32 make 121.
        char buffer[128];
        for (std::size_t k = begin; k < end; k++)
            piece.bytes.append(buffer, std::size_t(line(k, buffer) - buffer));
        finishPiece(text, piece);
    }, linesABlock);
}

// One object's mesh element: its positions once each, its triangles over them.
void appendMesh(ModelText& text, const Mesh& m)
{
    // Without ids each vertex is its own position. With them, position v is read from vertex v, so
    // the first vertices must hold the distinct positions in id order.
    const std::size_t positions = m.positionIds.empty() ? m.vertexCount() : positionCount(m);
    appendPiece(text, "<mesh><vertices>\n");
    appendLines(text, positions, [&](std::size_t v, char* p) {
        // z up: x, y, z -> x, -z, y (mesh_writers.h).
        const float* x = &m.positions[3 * v];
        p = appendText(p, "<vertex x=\"");
        p = appendFloat(p, x[0]);
        p = appendText(p, "\" y=\"");
        // The point (1, 2, 3) comes out as (1, -3, 2): a rotation, not a mirroring, so triangles
        // keep their corner order.
        p = appendFloat(p, -x[2]);
        p = appendText(p, "\" z=\"");
        p = appendFloat(p, x[1]);
        return appendText(p, "\"/>\n");
    });
    appendPiece(text, "</vertices><triangles>\n");
    appendLines(text, m.triangleCount(), [&](std::size_t t, char* p) {
        const char* names[3] = {"<triangle v1=\"", "\" v2=\"", "\" v3=\""};
        for (int c = 0; c < 3; c++) {
            const std::uint32_t v = m.triangles[3 * t + std::size_t(c)];
            p = appendText(p, names[c]);
            // Vertices that share a position get one number here, so neighbouring triangles stay
            // joined in the file.
            p = appendUint(p, m.positionIds.empty() ? v : m.positionIds[v]);
        }
        return appendText(p, "\"/>\n");
    });
    appendPiece(text, "</triangles></mesh>");
}

} // namespace

// Resource 1 the base materials (one a coloured object), then object k + 2 for
// the k-th object with faces.
ThreeMfModel threeMfModel(const Scene& scene, LengthUnit unit, void (*pack)(ThreeMfModel::Piece&))
{
    ModelText text{{}, pack};
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"";
    xml += unitName(unit);
    xml += "\" xml:lang=\"en-US\" xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
           "<resources>\n<basematerials id=\"1\">\n";
    // Filtered once, so materials, objects and build items count alike: if the second of three
    // objects has no faces, the third has k = 1, pindex 1 and id 3.
    std::vector<const SceneObject*> objects;
    for (const SceneObject& o : scene.objects)
        if (!o.mesh.triangles.empty())
            objects.push_back(&o);
    for (const SceneObject* o : objects) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X%02X", colourByte(o->diffuse[0]),
                      colourByte(o->diffuse[1]), colourByte(o->diffuse[2]), colourByte(o->diffuse[3]));
        xml += "<base name=\"";
        appendEscaped(xml, o->name);
        xml += "\" displaycolor=\"";
        xml += colour;
        xml += "\"/>\n";
    }
    xml += "</basematerials>\n";
    for (std::size_t k = 0; k < objects.size(); k++) {
        xml += "<object id=\"" + std::to_string(k + 2) + "\" type=\"model\" name=\"";
        appendEscaped(xml, objects[k]->name);
        xml += "\" pid=\"1\" pindex=\"" + std::to_string(k) + "\">\n";
        appendPiece(text, std::move(xml));
        appendMesh(text, objects[k]->mesh);
        // Gives the moved-from string a known value again. This end tag goes out with the next
        // object's start tag or with the closing text; with no objects, header and closing text
        // form a single piece.
        xml = "\n</object>\n";
    }
    xml += "</resources>\n<build>\n";
    for (std::size_t k = 0; k < objects.size(); k++)
        xml += "<item objectid=\"" + std::to_string(k + 2) + "\"/>\n";
    xml += "</build>\n</model>\n";
    appendPiece(text, std::move(xml));
    for (const ThreeMfModel::Piece& piece : text.model.pieces)
        text.model.size += piece.textSize;
    // A member is not moved implicitly on return; without std::move all the pieces would be
    // copied.
    return std::move(text.model);
}

const char threeMfContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    "<Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>\n"
    "</Types>\n";

// The target has to match the name under which the writer stores the model part.
const char threeMfRelationships[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
    "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n"
    "</Relationships>\n";

} // namespace prim
