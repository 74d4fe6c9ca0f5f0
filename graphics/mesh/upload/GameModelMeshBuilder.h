#pragma once
// The mesh builder as the renderer core's IMeshBuilder: each shape is one build pass of a
// cMeshBuilder (Reset begins it, Finish ends it) and ConvertToModel streams the built mesh
// into a game model's buffers and bounds. RegisterMeshBuilder makes the graphics start-up
// build its debug models with it.

#include "graphics/mesh/IMeshBuilder.h"
#include "graphics/mesh/MeshBuilder.h"

// Takes over one reference of the builder.
class cGameModelMeshBuilder final : public IMeshBuilder
{
public:
    explicit cGameModelMeshBuilder(cMeshBuilder* builder) : mBuilder(builder) {}
    ~cGameModelMeshBuilder() override { mBuilder->Release(); }

    void Reset() override { mBuilder->Begin(); }
    void Finish() override { mBuilder->End(); }
    uint32_t AddPosition(float x, float y, float z) override
    {
        mBuilder->AddPosition({x, y, z});
        return uint32_t(mBuilder->Positions().size()) - 1 - uint32_t(mBuilder->PositionBase());
    }
    uint32_t AddNormal(float x, float y, float z) override
    {
        mBuilder->AddNormal({x, y, z});
        return uint32_t(mBuilder->Normals().size()) - 1 - uint32_t(mBuilder->NormalBase());
    }
    uint32_t AddTexCoord(float u, float v, uint32_t set) override
    {
        mBuilder->AddUV({u, v}, set);
        return uint32_t(mBuilder->UVs(set).size()) - 1 - uint32_t(mBuilder->UVBase(set));
    }
    void SelectGroup(uint32_t key) override { mBuilder->SelectSubset(key); }
    void BeginFace(uint32_t kind) override { mBuilder->BeginPrimitive(int32_t(kind)); }
    void SetFaceNormal(uint32_t index) override { mBuilder->AddNormalIndex(int32_t(index)); }
    void AddCorner(uint32_t mask, uint32_t index) override { mBuilder->AddVertexIndex(mask, int32_t(index)); }
    void AddPositionCorner(uint32_t index) override { mBuilder->AddPositionIndex(int32_t(index)); }
    void AddPositionCorners(uint32_t count, const uint32_t* indices, uint32_t base) override
    {
        for (uint32_t i = 0; i < count; ++i)
            mBuilder->AddPositionIndex(int32_t(indices[i] + base));
    }
    void EndFace() override { mBuilder->EndPrimitive(); }
    void SetBoneCount(uint32_t count) override { mBuilder->SetBoneCount(count); }
    void AddBoneWeight(uint32_t bone, uint32_t vertex, float weight) override
    {
        mBuilder->AddBoneWeight(bone, int32_t(vertex), weight);
    }
    // GetMesh, then the mesh's parts into the model (streamIndex as the upload takes it).
    bool ConvertToModel(cGameModel* model, int32_t streamIndex, int32_t) override;

    cMeshBuilder& Builder() { return *mBuilder; }

private:
    cMeshBuilder* mBuilder;
};


// A new builder (null without memory); the caller deletes it.
IMeshBuilder* CreateGameModelMeshBuilder();
void RegisterMeshBuilder();
