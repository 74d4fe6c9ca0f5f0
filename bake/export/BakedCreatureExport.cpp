/*
 * Runs one export from start to end: skeleton, then the meshes taken from the source, then the
 * three maps. The meshes are unpacked in place and handed to the submesh builder, which writes
 * through the exporter while its mesh file is open. A failed step is noted and the run goes on;
 * just a missing baked model ends it early.
 */
#include "bake/export/BakedCreatureExport.h"

#include "app/kernel/render/MeshData.h"
#include "bake/export/Cal3DExporter.h"
#include "bake/export/ExportTextFile.h"
#include "bake/export/SubmeshBuilder.h"
#include "bake/export/XmlModelExport.h"
#include "graphics/mesh/MeshPacking.h"

namespace BakeExport {

const char* BakedExportResultText(eBakedExportResult result)
{
    switch (result)
    {
    case eBakedExportResult::kWritten:
        return "the skeleton, mesh and maps were written";
    case eBakedExportResult::kNoSkeletonFile:
        return "the skeleton file could not be created";
    case eBakedExportResult::kNoBakedModel:
        return "there is no baked model (only the skeleton was written)";
    case eBakedExportResult::kNoMeshFile:
        return "the baked model's mesh file could not be created";
    case eBakedExportResult::kImageNotWritten:
        return "a baked map could not be written";
    }
    return "unknown result";
}

eBakedExportResult ExportBakedCreature(const std::u16string& modelName, const std::u16string& folder,
                                       const Zo::ResourceKey& modelKey, IBakedCreatureSource& source)
{
    const std::u16string name = ExportBaseName(modelName);
    const std::u16string basePath = folder + u"/" + name;
    cCal3DExporter exporter;
    exporter.SetPath(basePath);
    // The path must be set before this, since the skeleton's file name is built from it.
    eBakedExportResult result =
        exporter.WriteSingleBoneSkeleton() ? eBakedExportResult::kWritten : eBakedExportResult::kNoSkeletonFile;
    // Keeps the first failure: if the skeleton and then a map fail, the result stays
    // kNoSkeletonFile.
    const auto fail = [&result](eBakedExportResult step) {
        if (result == eBakedExportResult::kWritten)
            result = step;
    };

    std::vector<cMeshData*> meshes;
    if (!source.CopyBakedMeshes(modelKey, meshes))
    {
        // The source may have added some meshes before it gave up, so their references are
        // released here too.
        for (cMeshData* mesh : meshes)
            if (mesh)
                mesh->Release();
        fail(eBakedExportResult::kNoBakedModel);
        return result;
    }
    // The builder reads float elements: packed normals, tangents, texture coordinates and
    // blend weights become floats first.
    for (cMeshData* mesh : meshes)
        if (mesh)
            UnpackStandardStreams(*mesh);
    // The submesh count goes into the file's header before the submesh itself exists. After a
    // failed open the run still goes on to the maps.
    if (!exporter.BeginMesh(1))
        fail(eBakedExportResult::kNoMeshFile);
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
        if (!source.WriteTargetTga(image.target, ExportFileName(basePath, image.suffix))) // the others still go
            fail(eBakedExportResult::kImageNotWritten);

    // The builder reads the mesh data, so the references are held until it is done.
    for (cMeshData* mesh : meshes)
        if (mesh)
            mesh->Release();
    return result;
}

} // namespace BakeExport
