#pragma once
// The meshes of the editor's parts as the exports read them: each part's model meshes as the
// editor's model world lists them for the part's instance (in the part model's own space), held
// until the export is done, and what a part's draw batches are painted with.

#include "bake/export/collada/ColladaPartMeshes.h"

#include <vector>

class cEditorRigblock;
class cMeshData;

class cExportPartMeshes
{
public:
    cExportPartMeshes() = default;
    cExportPartMeshes(const cExportPartMeshes&) = delete;
    cExportPartMeshes& operator=(const cExportPartMeshes&) = delete;
    ~cExportPartMeshes();

    // The part's meshes (one list a call, kept until this object ends); null when the skin
    // covers the part (flag bit 10), the part has no instance or world, or the world lists no
    // mesh.
    const std::vector<cMeshData*>* MeshesOf(const cEditorRigblock* part);
    // The first mesh of the part, or null.
    const cMeshData* FirstMeshOf(const cEditorRigblock* part);
    // The parts asked for, and those of them whose meshes were listed.
    size_t GetAskedCount() const { return mAsked; }
    size_t GetListedCount() const { return mLists.size(); }

private:
    std::vector<std::vector<cMeshData*>*> mLists; // one reference on every mesh
    size_t mAsked = 0;
};

// A part's batch materials: the App's material manager resolves a material id, a material's
// type code is its key item (527), and the part's paint of a type is its paint of the region
// of that key (the default paint for a region without one).
class cPartBatchMaterials final : public BakeExport::IColladaBatchMaterials
{
public:
    explicit cPartBatchMaterials(const cEditorRigblock* part) : mpPart(part) {}
    const Materials::cMaterial* GetMaterial(uint32_t materialId) override;
    int32_t GetTypeCode(const Materials::cMaterial* material) override;
    bool GetPartPaint(int32_t typeCode, uint32_t& paint, float colour1[3], float colour2[3]) override;

private:
    const cEditorRigblock* mpPart;
};
