#pragma once
// The export of a baked creature for use outside the game: <folder>/<name>.xsf (one bone),
// <name>.xmf (the whole baked model as one rigid submesh) and its three baked maps as TGA
// files, each target under its own name: "FinalBakedRTT" as <name>_Diffuse.tga, "NMapSpecRTT"
// as <name>_NormalMap.tga and "BakeInfoRTT" as <name>_BakeInfoMap.tga.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <string>
#include <vector>

class cMeshData;

namespace BakeExport {

// What the export needs of the resource and graphics systems.
class IBakedCreatureSource
{
public:
    virtual ~IBakedCreatureSource() = default;
    // Copies of the meshes of the baked model the model's property list names under
    // 0x00F9EFBB, placed at the identity (the export unpacks their packed elements in place);
    // each holds one reference that the export releases. False when there is no property list or no baked model.
    virtual bool CopyBakedMeshes(const Zo::ResourceKey& modelKey, std::vector<cMeshData*>& out) = 0;
    // Writes the render target acquired under the name as a TGA file (its load completed
    // first); false when it could not be written.
    virtual bool WriteTargetTga(const char* targetName, const std::string& path) = 0;
};

// The property naming the baked model of a creature.
constexpr uint32_t kPropertyBakedModel = 0x00F9EFBBu;

// How an export ended: all of it written, or the first part that was not.
enum class eBakedExportResult
{
    kWritten,
    kNoSkeletonFile,  // <name>.xsf could not be created
    kNoBakedModel,    // only the skeleton: no property list or no baked model
    kNoMeshFile,      // <name>.xmf could not be created
    kImageNotWritten, // a map could not be written (the others were tried)
};
// The log's words for a result ("the baked model's mesh file could not be created").
const char* BakedExportResultText(eBakedExportResult result);

// The skeleton is written whatever follows; the mesh and images only with a baked model.
eBakedExportResult ExportBakedCreature(const std::u16string& modelName, const std::u16string& folder,
                                       const Zo::ResourceKey& modelKey, IBakedCreatureSource& source);

} // namespace BakeExport
