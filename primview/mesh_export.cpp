#include "mesh_export.h"

#include "scene_catalog.h"

const char* formatExtension(MeshFormat format)
{
    switch (format) {
    case MeshFormat::Obj: return "obj";
    case MeshFormat::Ply: return "ply";
    case MeshFormat::Stl: return "stl";
    case MeshFormat::Gltf: return "gltf";
    case MeshFormat::Glb: return "glb";
    }
    return "ply";
}

std::string writeShapeFile(const ShapeInfo& shape, const std::vector<double>& values,
                           const std::string& path, MeshFormat format)
{
    // The scene primgen writes for these values, so the file is the same to the byte.
    const Scene scene = shapeScene(shape, values);
    if (scene.objects.empty() || scene.objects[0].mesh.triangleCount() == 0)
        return "these values make no faces; nothing written";
    return writeSceneFile(scene, path, format);
}

std::string writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    OutputFile out;
    if (!openOutput(out, path))
        return out.error;
    writeBytes(out, bytes.data(), bytes.size());
    if (!finishOutput(out) || !replaceTarget(out)) {
        const std::string error = out.error;
        discardOutput(out);
        return error;
    }
    return "";
}
