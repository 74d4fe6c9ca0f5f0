#pragma once
// The program's baked-model writer: a write is a model build of the meshes (its levels as the
// model's description asks, the texture set as every material) saved with its description
// into the graphics-cache package; the part-set key names the write's KD-tree resource. Meshes
// are marked through the mesh library; lists are saved into the graphics cache too.

#include "bake/stages/textures/BakedModelWrites.h"

#include <vector>

namespace BakeTextures {

class cBakedModelWriter final : public IBakedModelWriter
{
public:
    bool MarkMesh(cMeshData& mesh, uint32_t id) override;
    bool StartMeshWrite(const sBakedMeshWrite& write, cJob* after, cJob** first) override;
    bool SaveList(cPropertyList* list, uint32_t instance, uint32_t group) override;
    bool CopyHiresResults(uint32_t instance, uint32_t group) override;
    // Once the saves started so far have ended: the baked model, and its level-of-detail model
    // when a write of it was started, are read back from the graphics cache through the
    // graphics factory, and each is logged with its geometries, vertices and texture-set maps
    // ("bake writes: ... read back ...").
    void AfterWrites(const Zo::ResourceKey& model, std::function<void()> done) override;
    cTextureManager* GetTextureManager() override;

private:
    // The level-of-detail models whose writes were started and not yet read back (instance and
    // group).
    std::vector<Zo::ResourceKey> mLodWrites;
};

} // namespace BakeTextures
