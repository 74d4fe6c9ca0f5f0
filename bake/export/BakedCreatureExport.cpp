#include "bake/export/BakedCreatureExport.h"

#include "app/kernel/render/MeshData.h"
#include "bake/export/Cal3DExporter.h"
#include "bake/export/ExportTextFile.h"
#include "bake/export/SubmeshBuilder.h"
#include "bake/export/XmlModelExport.h"
#include "graphics/mesh/MeshPacking.h"

namespace BakeExport {

void ExportBakedCreature(const std::u16string& modelName, const std::u16string& folder,
                         const Zo::ResourceKey& modelKey, IBakedCreatureSource& source)
{
    const std::u16string name = ExportBaseName(modelName);
    const std::u16string basePath = folder + u"/" + name;
    cCal3DExporter exporter;
    exporter.SetPath(basePath);
    exporter.WriteSingleBoneSkeleton();

    std::vector<cMeshData*> meshes;
    if (!source.CopyBakedMeshes(modelKey, meshes))
    {
        for (cMeshData* mesh : meshes)
            if (mesh)
                mesh->Release();
        return;
    }
    // The builder reads float elements: packed normals, tangents, texture coordinates and
    // blend weights become floats first.
    for (cMeshData* mesh : meshes)
        if (mesh)
            UnpackStandardStreams(*mesh);
    exporter.BeginMesh(1);
    cSubmeshBuilder builder;
    builder.BuildFromMeshes(exporter, meshes);
    exporter.EndMesh();

    // Each target under its own name.
    static const struct
    {
        const char* target;
        const char* suffix;
    } kImages[] = {
        {"FinalBakedRTT", "_Diffuse.tga"},
        {"BakeInfoRTT", "_BakeInfoMap.tga"},
        {"NMapSpecRTT", "_NormalMap.tga"},
    };
    for (const auto& image : kImages)
        source.WriteTargetTga(image.target, ExportFileName(basePath, image.suffix)); // a failure leaves the others

    for (cMeshData* mesh : meshes)
        if (mesh)
            mesh->Release();
}

} // namespace BakeExport
