// 3MF through lib3mf: one mesh object per scene object, each with its colour as
// a base material, all of them build items, in the unit asked for. lib3mf writes
// the package through callbacks straight into the output's file, seeking back
// where its ZIP writer needs to.
#include "mesh_writers.h"

#include "printable.h"
#include "threemf_parts.h"
#include "solid.h"

#include <Common/NMR_Types.h>
#include <Model/COM/NMR_DLLInterfaces.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace prim {

namespace {

// A lib3mf instance, released when it goes.
struct Handle {
    NMR::PLib3MFBase* p = nullptr;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (p)
            NMR::lib3mf_release(p);
    }
};

// lib3mf's last error on `instance`, as text.
std::string lastError(NMR::PLib3MFBase* instance)
{
    DWORD code = 0;
    LPCSTR message = nullptr;
    if (instance && NMR::lib3mf_getlasterror(instance, &code, &message) == LIB3MF_OK && message && *message)
        return message;
    return "the 3MF library failed (error " + std::to_string(code) + ")";
}

// The bytes lib3mf sends, buffered, at the place it last sought.
struct PackageFile {
    OutputFile& out;
    std::vector<char> pending;
    std::uint64_t at = 0;  // where `pending` goes in the file

    bool flush()
    {
        std::size_t done = 0;
        while (done < pending.size()) {
            const ssize_t n = ::pwrite(out.fd, pending.data() + done, pending.size() - done, off_t(at + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (out.error.empty())
                    out.error = cannotWrite(out.path, std::strerror(n < 0 ? errno : EIO));
                return false;
            }
            done += std::size_t(n);
        }
        at += pending.size();
        pending.clear();
        return true;
    }
};

NMR::nfUint32 writePart(NMR::nfByte* data, NMR::nfUint32 size, void* user)
{
    auto* file = static_cast<PackageFile*>(user);
    if (file->pending.size() + size > (4u << 20) && !file->flush())
        return 1;
    file->pending.insert(file->pending.end(), data, data + size);
    return 0;
}

NMR::nfUint32 seekTo(NMR::nfUint64 position, void* user)
{
    auto* file = static_cast<PackageFile*>(user);
    if (!file->flush())
        return 1;
    file->at = position;
    return 0;
}

DWORD unitCode(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Centimetre: return NMR::MODELUNIT_CENTIMETER;
    case LengthUnit::Inch: return NMR::MODELUNIT_INCH;
    case LengthUnit::Millimetre: break;
    }
    return NMR::MODELUNIT_MILLIMETER;
}

// The object's mesh, colour and build item in the model.
bool addObject(NMR::PLib3MFModel* model, NMR::PLib3MFModelBaseMaterial* materials, DWORD materialsId,
               const SceneObject& o, std::size_t number, std::string& why)
{
    const Mesh& m = o.mesh;
    DWORD index = 0;
    const BYTE r = colourByte(o.diffuse[0]), g = colourByte(o.diffuse[1]), b = colourByte(o.diffuse[2]);
    if (NMR::lib3mf_basematerial_addmaterialutf8(materials, o.name.c_str(), r, g, b, &index) != LIB3MF_OK ||
        NMR::lib3mf_basematerial_setdisplaycolorrgba(materials, index, r, g, b, colourByte(o.diffuse[3])) !=
            LIB3MF_OK) {
        why = lastError(materials);
        return false;
    }
    Handle mesh;
    if (NMR::lib3mf_model_addmeshobject(model, &mesh.p) != LIB3MF_OK) {
        why = lastError(model);
        return false;
    }
    // One vertex and one triangle at a time: lib3mf keeps its own copy, and a
    // whole array for it besides would be a third. A solid's positions once each.
    const std::size_t positions = m.positionIds.empty() ? m.vertexCount() : positionCount(m);
    for (std::size_t v = 0; v < positions; v++) {
        NMR::MODELMESHVERTEX vertex;
        // z up: x, y, z -> x, -z, y (mesh_writers.h).
        const float* p = &m.positions[3 * v];
        const float xyz[3] = {p[0], -p[2], p[1]};
        std::memcpy(vertex.m_fPosition, xyz, 12);
        if (NMR::lib3mf_meshobject_addvertex(mesh.p, &vertex, nullptr) != LIB3MF_OK) {
            why = lastError(mesh.p);
            return false;
        }
    }
    for (std::size_t t = 0; t < m.triangleCount(); t++) {
        NMR::MODELMESHTRIANGLE triangle;
        for (int c = 0; c < 3; c++) {
            const std::uint32_t v = m.triangles[3 * t + std::size_t(c)];
            triangle.m_nIndices[c] = m.positionIds.empty() ? v : m.positionIds[v];
        }
        if (NMR::lib3mf_meshobject_addtriangle(mesh.p, &triangle, nullptr) != LIB3MF_OK) {
            why = lastError(mesh.p);
            return false;
        }
    }
    Handle colour, item;
    if (NMR::lib3mf_object_setnameutf8(mesh.p, o.name.c_str()) != LIB3MF_OK ||
        NMR::lib3mf_object_setuuidutf8(mesh.p, threeMfUuid(1, number).c_str()) != LIB3MF_OK ||
        NMR::lib3mf_object_createdefaultpropertyhandler(mesh.p, &colour.p) != LIB3MF_OK ||
        NMR::lib3mf_defaultpropertyhandler_setbasematerial(colour.p, materialsId, index) != LIB3MF_OK) {
        why = lastError(colour.p ? colour.p : mesh.p);
        return false;
    }
    if (NMR::lib3mf_model_addbuilditem(model, mesh.p, nullptr, &item.p) != LIB3MF_OK ||
        NMR::lib3mf_builditem_setuuidutf8(item.p, threeMfUuid(2, number).c_str()) != LIB3MF_OK) {
        why = lastError(model);
        return false;
    }
    return true;
}

} // namespace

bool writeThreeMf(OutputFile& out, const Scene& scene, LengthUnit unit, std::string& error)
{
    if (!closedForThreeMf(out, scene, error))
        return false;
    std::string why;
    Handle model, materials, writer;
    DWORD materialsId = 0;
    bool made = NMR::lib3mf_createmodel(&model.p) == LIB3MF_OK;
    made = made && NMR::lib3mf_model_setunit(model.p, unitCode(unit)) == LIB3MF_OK &&
           NMR::lib3mf_model_addbasematerialgroup(model.p, &materials.p) == LIB3MF_OK &&
           NMR::lib3mf_basematerial_getresourceid(materials.p, &materialsId) == LIB3MF_OK &&
           NMR::lib3mf_model_setbuilduuidutf8(model.p, threeMfUuid(0, 0).c_str()) == LIB3MF_OK;
    if (!made)
        why = lastError(model.p);
    std::size_t number = 0;
    for (const SceneObject& o : scene.objects)
        if (made && !o.mesh.triangles.empty())
            made = addObject(model.p, materials.p, materialsId, o, ++number, why);
    if (made && NMR::lib3mf_model_querywriter(model.p, "3mf", &writer.p) != LIB3MF_OK) {
        why = lastError(model.p);
        made = false;
    }
    if (!made) {
        error = cannotWrite(out.path, why);
        return false;
    }
    PackageFile file{out, {}, 0};
    const bool written =
        NMR::lib3mf_writer_writetocallback(writer.p, reinterpret_cast<void*>(&writePart),
                                           reinterpret_cast<void*>(&seekTo), &file) == LIB3MF_OK &&
        file.flush();
    if (!written && out.error.empty())
        error = cannotWrite(out.path, lastError(writer.p));
    return written;
}

} // namespace prim
