// 3MF written here: the parts of threemf_parts.h zipped by libzip straight into
// the output, the model deflated by zlib piece by piece on the threads that
// format it (each piece flushed to a byte's end, so that the pieces one after
// another are one deflate stream, as pigz makes them), and handed to libzip as
// deflated data with its CRC. Written by the project rather than by lib3mf, which writes
// positions with six decimals (a shape 2e-6 across comes back as points at 0
// and 1e-6) and always writes ZIP64 records, which assimp cannot open: here
// every position is the shortest decimal that reads back as its float, and the
// archive is plain ZIP where it fits in 4 GB.
#include "threemf_parts.h"

#include <zip.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

namespace prim {

namespace {

// A piece of the model deflated (raw, zlib's fastest level, ended by a sync
// flush) with its text's CRC.
void deflatePiece(ThreeMfModel::Piece& piece)
{
    const std::string& text = piece.bytes;
    piece.crc = std::uint32_t(crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), text.size()));
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    std::string out(deflateBound(&z, uLong(text.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int done = deflate(&z, Z_SYNC_FLUSH);
    const std::size_t made = out.size() - z.avail_out;
    deflateEnd(&z);
    if (done != Z_OK || z.avail_in != 0)
        throw std::bad_alloc();
    out.resize(made);
    out.shrink_to_fit();
    piece.bytes = std::move(out);
}

// The model part as libzip reads it: its deflated pieces one after another,
// then an empty last block.
struct ModelText {
    ThreeMfModel model;
    std::size_t compressed = 0;
    std::uint32_t crc = 0;
    std::size_t piece = 0, at = 0;  // where reading is
    zip_error_t error{};

    explicit ModelText(ThreeMfModel m) : model(std::move(m))
    {
        crc = std::uint32_t(crc32(0L, Z_NULL, 0));
        for (const ThreeMfModel::Piece& p : model.pieces) {
            crc = std::uint32_t(crc32_combine(crc, p.crc, z_off_t(p.textSize)));
            compressed += p.bytes.size();
        }
        // The last block: final, fixed codes, only its end (as pigz ends).
        model.pieces.push_back({std::string("\x03\x00", 2), 0, 0});
        compressed += 2;
    }
};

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
        while (done < len && t->piece < t->model.pieces.size()) {
            const std::string& piece = t->model.pieces[t->piece].bytes;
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
        st->size = t->model.size;
        st->comp_size = t->compressed;
        st->crc = t->crc;
        st->comp_method = ZIP_CM_DEFLATE;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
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

// A part from `part` (null: libzip's failure), deflated.
bool addPart(zip_t* zip, const char* name, zip_source_t* part, std::string& why)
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
    if (zip_set_file_compression(zip, i, ZIP_CM_DEFLATE, 0) != 0 ||
        zip_file_set_mtime(zip, i, fixedTime(), 0) != 0) {
        why = zipFailure(zip_get_error(zip));
        return false;
    }
    return true;
}

} // namespace

bool writeThreeMf(OutputFile& out, const Scene& scene, LengthUnit unit, std::string& error)
{
    if (!closedForThreeMf(out, scene, error))
        return false;
    ModelText model(threeMfModel(scene, unit, &deflatePiece));
    zip_error_init(&model.error);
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
    const auto fixedPart = [&](const char* name, const char* text) {
        return addPart(zip, name, zip_source_buffer(zip, text, std::strlen(text), 0), why);
    };
    bool made = zip && fixedPart("[Content_Types].xml", threeMfContentTypes) &&
                fixedPart("_rels/.rels", threeMfRelationships) &&
                addPart(zip, "3D/3dmodel.model", zip_source_function(zip, &modelSource, &model), why);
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
