#pragma once
// cCreatureMeshBuffers: a whole creature's part meshes gathered for the bake and export: one set
// of vertex arrays for all parts (positions to bone weights, one element per vertex each), the
// triangle-list indices into them (each part's offset by the vertices gathered before it), one
// code per entry of the creature's bone list and the id of the material it is drawn with.
// Reference-counted (atomically: references may move between threads); the arrays are written
// only by the creator, before the object is shared.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "editor/model/EditorAllocation.h"

#include <array>
#include <atomic>
#include <cstdint>

class cCreatureMeshBuffers final : public Zo::COM::IRefCount,
                                   public Zo::RefCountTemplate<std::atomic<int32_t>>,
                                   public cEditorAllocated
{
public:
    // Empty arrays and a count of 0; the creator sets the material id and takes the first
    // reference.
    cCreatureMeshBuffers() = default;
    // Every array element by element, and the material id; the copy starts uncounted.
    cCreatureMeshBuffers(const cCreatureMeshBuffers& other) = default;
    cCreatureMeshBuffers& operator=(const cCreatureMeshBuffers&) = delete;

    int32_t AddRef() override;
    // At zero the object destroys itself; returns the count left (0 once it is gone).
    int32_t Release() override;
    int32_t GetRefCount() const { return RefCountTemplate::GetRefCount(); }

    tEditorVector<uint32_t> mIndices;
    tEditorVector<std::array<float, 3>> mPositions;
    tEditorVector<std::array<float, 3>> mNormals;
    // The first three floats of each vertex's tangent frame.
    tEditorVector<std::array<float, 3>> mTangents;
    tEditorVector<std::array<float, 2>> mTexCoords;
    // Bone numbers times 3 (the four-unsigned-short blend-index encoding).
    tEditorVector<std::array<uint16_t, 4>> mBoneIndices;
    tEditorVector<std::array<float, 4>> mBoneWeights;
    // One code (1 to 5) per entry of the creature's bone list.
    tEditorVector<uint32_t> mBoneCodes;
    uint32_t mMaterialId = 0;

private:
    ~cCreatureMeshBuffers() override = default;
};
