#pragma once
// What the renderer core uses of the mesh layer's builder: streams of positions, normals and
// texture coordinates, faces whose corners index them, material groups and bone weights;
// then the built mesh is converted into a game model's buffers and bounds. The mesh layer
// provides the implementation; until it registers one, the built-in models are not built.

#include <cstdint>

class cGameModel;

class IMeshBuilder
{
public:
    // Corner stream masks.
    static constexpr uint32_t kPosition = 0x1;
    static constexpr uint32_t kNormal = 0x2;
    static constexpr uint32_t kTexCoord = 0x4;

    virtual void Reset() = 0;
    virtual void Finish() = 0;
    virtual uint32_t AddPosition(float x, float y, float z) = 0;
    virtual uint32_t AddNormal(float x, float y, float z) = 0;
    virtual uint32_t AddTexCoord(float u, float v, uint32_t set) = 0;
    virtual void SelectGroup(uint32_t key) = 0;
    virtual void BeginFace(uint32_t kind) = 0;
    virtual void SetFaceNormal(uint32_t index) = 0;
    virtual void AddCorner(uint32_t mask, uint32_t index) = 0;
    virtual void AddPositionCorner(uint32_t index) = 0;
    virtual void AddPositionCorners(uint32_t count, const uint32_t* indices, uint32_t base) = 0;
    virtual void EndFace() = 0;
    virtual void SetBoneCount(uint32_t count) = 0;
    virtual void AddBoneWeight(uint32_t bone, uint32_t vertex, float weight) = 0;
    // Streams the built mesh into the model's vertex and index buffers and bounds.
    virtual bool ConvertToModel(cGameModel* model, int32_t option0, int32_t option1) = 0;

    virtual ~IMeshBuilder() = default;
};
