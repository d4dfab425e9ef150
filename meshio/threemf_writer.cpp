// 3MF written here: the core model as XML (one mesh object per scene object,
// each with its colour as a base material, all of them build items, in the
// unit asked for), zipped by libzip straight into the output. Written by the project rather than by lib3mf, which writes
// positions with six decimals (a shape 2e-6 across comes back as points at 0
// and 1e-6) and always writes ZIP64 records, which assimp cannot open: here
// every position is the shortest decimal that reads back as its float, and the
// archive is plain ZIP where it fits in 4 GB.
#include "mesh_writers.h"

#include "parallel_blocks.h"
#include "printable.h"
#include "solid.h"

#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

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
    if (f == 0.0f)
        f = 0.0f;
    return std::to_chars(at, at + 32, f).ptr;
}

char* appendUint(char* at, std::uint32_t u) { return std::to_chars(at, at + 16, u).ptr; }

char* appendText(char* at, const char* text)
{
    const std::size_t n = std::strlen(text);
    std::memcpy(at, text, n);
    return at + n;
}

// The model part, in pieces formatted on several threads (a large mesh's
// vertices and triangles in blocks), read by libzip one after another.
struct ModelText {
    std::vector<std::string> pieces;
    std::size_t size = 0;
    std::size_t piece = 0, at = 0;  // where reading is
    zip_error_t error;
};

// Blocks of `count` lines, each formatted by `line(k, buffer)` (returning its
// end), as pieces.
template <class Line>
void appendLines(ModelText& text, std::size_t count, Line line)
{
    constexpr std::size_t linesABlock = std::size_t(1) << 16;
    const std::size_t first = text.pieces.size();
    text.pieces.resize(first + detail::blocks(count, linesABlock));
    detail::parallelFor(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
        std::string& piece = text.pieces[first + block];
        piece.reserve((end - begin) * 80);
        char buffer[128];
        for (std::size_t k = begin; k < end; k++)
            piece.append(buffer, std::size_t(line(k, buffer) - buffer));
    }, linesABlock);
}

// One object's mesh element: its positions once each, its triangles over them.
void appendMesh(ModelText& text, const Mesh& m)
{
    const std::size_t positions = m.positionIds.empty() ? m.vertexCount() : positionCount(m);
    text.pieces.push_back("<mesh><vertices>\n");
    appendLines(text, positions, [&](std::size_t v, char* p) {
        // z up: x, y, z -> x, -z, y (mesh_writers.h).
        const float* x = &m.positions[3 * v];
        p = appendText(p, "<vertex x=\"");
        p = appendFloat(p, x[0]);
        p = appendText(p, "\" y=\"");
        p = appendFloat(p, -x[2]);
        p = appendText(p, "\" z=\"");
        p = appendFloat(p, x[1]);
        return appendText(p, "\"/>\n");
    });
    text.pieces.push_back("</vertices><triangles>\n");
    appendLines(text, m.triangleCount(), [&](std::size_t t, char* p) {
        const char* names[3] = {"<triangle v1=\"", "\" v2=\"", "\" v3=\""};
        for (int c = 0; c < 3; c++) {
            const std::uint32_t v = m.triangles[3 * t + std::size_t(c)];
            p = appendText(p, names[c]);
            p = appendUint(p, m.positionIds.empty() ? v : m.positionIds[v]);
        }
        return appendText(p, "\"/>\n");
    });
    text.pieces.push_back("</triangles></mesh>");
}

// The model part: resource 1 the base materials (one a coloured object), then
// object k + 2 for the k-th object with faces.
void modelXml(ModelText& text, const Scene& scene, LengthUnit unit)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"";
    xml += unitName(unit);
    xml += "\" xml:lang=\"en-US\" xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
           "<resources>\n<basematerials id=\"1\">\n";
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
        text.pieces.push_back(std::move(xml));
        appendMesh(text, objects[k]->mesh);
        xml = "\n</object>\n";
    }
    xml += "</resources>\n<build>\n";
    for (std::size_t k = 0; k < objects.size(); k++)
        xml += "<item objectid=\"" + std::to_string(k + 2) + "\"/>\n";
    xml += "</build>\n</model>\n";
    text.pieces.push_back(std::move(xml));
    for (const std::string& piece : text.pieces)
        text.size += piece.size();
}

// The model part as a libzip source of known size (so the archive needs no
// ZIP64 records below 4 GB).
zip_int64_t modelSource(void* user, void* data, zip_uint64_t len, zip_source_cmd_t command)
{
    auto* t = static_cast<ModelText*>(user);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_OPEN:
        t->piece = t->at = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        char* out = static_cast<char*>(data);
        zip_uint64_t done = 0;
        while (done < len && t->piece < t->pieces.size()) {
            const std::string& piece = t->pieces[t->piece];
            const std::size_t n = std::min<std::size_t>(std::size_t(len - done), piece.size() - t->at);
            std::memcpy(out + done, piece.data() + t->at, n);
            done += n;
            t->at += n;
            if (t->at == piece.size())
                t->piece++, t->at = 0;
        }
        return zip_int64_t(done);
    }
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = t->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&t->error, data, len);
    default:
        zip_error_set(&t->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

const char contentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    "<Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>\n"
    "</Types>\n";

const char relationships[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
    "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n"
    "</Relationships>\n";

// The archive's entries carry one fixed time, so a file written twice is the
// same bytes: 2000-01-01 00:00 (local time, as ZIP's DOS times are).
std::time_t fixedTime()
{
    std::tm t{};
    t.tm_year = 100;
    t.tm_mday = 1;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Parts this large are stored, not deflated: a large mesh's model would take
// several times as long to deflate as the rest of the writing.
constexpr std::size_t storedFrom = std::size_t(64) << 20;

// The output file as a libzip source it writes the archive into: empty to begin
// with, written at the places libzip asks for.
struct ArchiveFile {
    OutputFile& out;
    zip_error_t error;
    zip_uint64_t at = 0, length = 0;
};

zip_int64_t archiveFile(void* user, void* data, zip_uint64_t len, zip_source_cmd_t command)
{
    auto* f = static_cast<ArchiveFile*>(user);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_BEGIN_WRITE,
                                              ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE,
                                              ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE,
                                              ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, -1);
    case ZIP_SOURCE_STAT: {
        // Nothing there yet: an archive of no bytes, which ZIP_TRUNCATE replaces.
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = 0;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_TELL:
        return 0;
    case ZIP_SOURCE_SEEK:
        return zip_source_seek_compute_offset(0, 0, data, len, &f->error) < 0 ? -1 : 0;
    case ZIP_SOURCE_BEGIN_WRITE:
        f->at = f->length = 0;
        return 0;
    case ZIP_SOURCE_WRITE: {
        const char* bytes = static_cast<const char*>(data);
        zip_uint64_t done = 0;
        while (done < len) {
            const ssize_t n = ::pwrite(f->out.fd, bytes + done, std::size_t(len - done), off_t(f->at + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (f->out.error.empty())
                    f->out.error = cannotWrite(f->out.path, std::strerror(n < 0 ? errno : EIO));
                zip_error_set(&f->error, ZIP_ER_WRITE, n < 0 ? errno : EIO);
                return -1;
            }
            done += zip_uint64_t(n);
        }
        f->at += len;
        f->length = std::max(f->length, f->at);
        return zip_int64_t(len);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t to = zip_source_seek_compute_offset(f->at, f->length, data, len, &f->error);
        if (to < 0)
            return -1;
        f->at = zip_uint64_t(to);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return zip_int64_t(f->at);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&f->error, data, len);
    default:
        zip_error_set(&f->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

std::string zipFailure(zip_error_t* e) { return std::string("the ZIP library failed: ") + zip_error_strerror(e); }

// A part from `part` (null: libzip's failure) of `size` bytes.
bool addPart(zip_t* zip, const char* name, zip_source_t* part, std::size_t size, std::string& why)
{
    if (!part) {
        why = zipFailure(zip_get_error(zip));
        return false;
    }
    const zip_int64_t index = zip_file_add(zip, name, part, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(part);
        why = zipFailure(zip_get_error(zip));
        return false;
    }
    const zip_uint64_t i = zip_uint64_t(index);
    if (zip_set_file_compression(zip, i, size >= storedFrom ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0 ||
        zip_file_set_mtime(zip, i, fixedTime(), 0) != 0) {
        why = zipFailure(zip_get_error(zip));
        return false;
    }
    return true;
}

} // namespace

std::string openObjects(const Scene& scene)
{
    std::vector<std::string> open;
    bool asDrawn = false;
    const char* why = nullptr;  // the first one's reason for being no solid, where it has one
    for (const SceneObject& o : scene.objects)
        if (!o.mesh.triangles.empty() && !o.mesh.closed) {
            open.push_back(printable(o.name));
            asDrawn = asDrawn || o.mesh.positionIds.empty();
            if (!why)
                why = o.mesh.notSolid;
        }
    if (open.empty())
        return "";
    if (asDrawn)
        return "3MF holds closed solids only, not the mesh as drawn (--as-drawn)";
    if (open.size() == 1 && why)
        return "3MF holds closed solids only, and " + open[0] + " is none: " + why +
               "; write .stl, .obj, .ply or .glb";
    std::string names;
    for (std::size_t k = 0; k < open.size() && k < 3; k++)
        names += (k == 0 ? "" : ", ") + open[k];
    if (open.size() > 3)
        names += " and " + std::to_string(open.size() - 3) + " more";
    return "3MF holds closed solids only, and " + names + (open.size() == 1 ? " is" : " are") +
           " open; write .stl, .obj, .ply or .glb";
}

bool writeThreeMf(OutputFile& out, const Scene& scene, LengthUnit unit, std::string& error)
{
    const std::string open = openObjects(scene);
    if (!open.empty()) {
        error = cannotWrite(out.path, open);
        return false;
    }
    ModelText model;
    zip_error_init(&model.error);
    modelXml(model, scene, unit);
    ArchiveFile file{out, {}};
    zip_error_init(&file.error);
    std::string why;
    zip_source_t* target = zip_source_function_create(&archiveFile, &file, &file.error);
    zip_t* zip = target ? zip_open_from_source(target, ZIP_TRUNCATE, &file.error) : nullptr;
    if (!zip) {
        why = zipFailure(&file.error);
        if (target)
            zip_source_free(target);
    }
    const auto fixedText = [&](const char* text, std::size_t size) { return zip_source_buffer(zip, text, size, 0); };
    bool made = zip &&
                addPart(zip, "[Content_Types].xml", fixedText(contentTypes, sizeof contentTypes - 1),
                        sizeof contentTypes - 1, why) &&
                addPart(zip, "_rels/.rels", fixedText(relationships, sizeof relationships - 1),
                        sizeof relationships - 1, why) &&
                addPart(zip, "3D/3dmodel.model", zip_source_function(zip, &modelSource, &model), model.size, why);
    if (made && zip_close(zip) != 0) {
        why = zipFailure(zip_get_error(zip));
        made = false;
    }
    if (zip && !made)
        zip_discard(zip);  // frees the target too
    else if (zip)
        zip = nullptr;  // closed: the target went with it
    zip_error_fini(&file.error);
    zip_error_fini(&model.error);
    if (!made && out.error.empty())
        error = cannotWrite(out.path, why);
    return made;
}

} // namespace prim
