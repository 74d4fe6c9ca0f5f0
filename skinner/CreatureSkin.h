#pragma once
// cCreatureSkin: everything the skinner derives from one creature: the part records, the joint
// graph (one bone per record plus the bones that close the limb chains), the skin mesh with its
// bone weights and texture charts, and one chart rectangle per record. The build steps run in
// the order part records, joint graph, weights, charts on the same records.

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "graphics/core/maths/Transform.h"
#include "editor/model/ISkinRigblock.h"
#include "skinner/SkinPartData.h"
#include "skinner/SkinSkeleton.h"

#include <cstdint>
#include <vector>

class cPropertyList;

namespace Skinner {

class cSkinMesh;
class cSkinSurface;

// The capability code whose parts get the mouth factor on their chart side ("mout" in memory).
inline constexpr uint32_t kMouthCapabilityCode = 0x74756F6Du;
// The property group of the capabilities' deform lists.
inline constexpr uint32_t kCapabilityDeformGroup = 0x047BF35Fu;
// The 104 capabilities tried against each part's property list, in order: a name of the bake
// pipeline's capability name table, or (null name) an id given directly.
struct SkinCapabilityName
{
    const char* mName;
    uint32_t mId;
};
inline constexpr int32_t kSkinCapabilityNameCount = 104;
extern const SkinCapabilityName kSkinCapabilityNames[kSkinCapabilityNameCount];

// A new copy of a skin mesh (one reference for the caller), for the editor tools.
cSkinMesh* CloneSkinMesh(const cSkinMesh& mesh);

// A part's values for the three handle ids (0 for none), kept whole beside its record: the
// record's handle word holds one of them at most. The exports print them as the part's foot,
// mouth and weapon sound ids.
struct SkinPartHandleValues
{
    uint32_t mFoot = 0;   // handle id 0xDD94FB65
    uint32_t mMouth = 0;  // handle id 0x0E40C402
    uint32_t mWeapon = 0; // handle id 0x2DC2A89D
};

struct SkinChartRect
{
    float mUMin = 0.0f;
    float mVMin = 0.0f;
    float mUMax = 1.0f;
    float mVMax = 1.0f;
};

class cCreatureSkin : public Zo::AtomicRefCounted
{
public:
    cCreatureSkin();
    ~cCreatureSkin() override;
    cCreatureSkin(const cCreatureSkin&) = delete;
    cCreatureSkin& operator=(const cCreatureSkin&) = delete;

    // The editor model, part code and bake pipeline the build asks (not owned; may be null:
    // then the parts keep their order, all in the leading group, with no block data).
    void SetBuildServices(ISkinBuildServices* services) { mServices = services; }
    ISkinBuildServices* GetBuildServices() const { return mServices; }

    // Reduces the parts to records in the part data. False for no parts, for a part of more
    // than 32 capabilities (the records built before it are kept) and for more than 255
    // records (nothing built); the creature then counts as empty. outParts, when given,
    // receives the parts in record order.
    bool BuildPartRecords(ISkinRigblock* const* parts, int32_t count, std::vector<ISkinRigblock*>* outParts);
    // Joints, bones and bone transforms from the records; false without records.
    bool BuildJointGraph();
    // Per-position bone weights of the skin mesh; false without records (or without a mesh and
    // surface).
    bool BuildSkinWeights();
    // The mesh's charts plus one square chart per visible record, packed; always true.
    bool BuildTextureCharts();

    // The record k owning each bone (after BuildJointGraph): see BuildSkinWeights.
    void BuildBoneOwners(std::vector<int32_t>& owners) const;

    void SetSkinMesh(cSkinMesh* mesh);
    void SetSkinSurface(cSkinSurface* surface);
    // The model kind of the creature ("crt" turns on the torso falloff of the weights).
    void SetModelKind(uint32_t kind) { mModelKind = kind; }
    uint32_t GetModelKind() const { return mModelKind; }

    cSkinPartData* mPartData = nullptr; // held
    std::vector<cPropertyList*> mPartPropertyLists; // held, one per record
    std::vector<uint8_t> mJointRecords;             // record index of each joint
    cSkinMesh* mSkinMesh = nullptr;                 // held
    cSkinSurface* mSkinSurface = nullptr;           // held
    std::vector<SkinJoint> mJoints;
    std::vector<SkinBone> mBones;
    std::vector<Transform> mBoneTransforms;
    std::vector<SkinVertexWeights> mVertexWeights;
    std::vector<SkinChartRect> mPartRects;
    std::vector<SkinPartHandleValues> mPartHandleValues; // one per record (BuildPartRecords)

protected:
    ISkinBuildServices* mServices = nullptr;
    uint32_t mModelKind = 0;
};

} // namespace Skinner

namespace Skinner {

// The editor model's skin part: rebuilds the skin while the player edits, adapting the
// resolution to keep each build within 15 to 20 ms, with a fine build once idle for 0.2 s.
class cOVEditorSkinPart : public cCreatureSkin
{
public:
    static constexpr float kCoarseResolution = 0.05f;
    static constexpr float kFineResolution = 0.028f;

    void SetResolutionBuild(ISkinResolutionBuild* build) { mResolutionBuild = build; }
    // The clock of the adaptive timing, in milliseconds (null: the program's stopwatch).
    void SetMillisecondClock(double (*clock)()) { mClock = clock; }

    // Rebuilds the records from the parts and builds the skin at the fine resolution when final
    // (or idle long enough), else at the current one, adapting it to the time taken.
    void Rebuild(const std::vector<ISkinRigblock*>& parts, bool final);

    std::vector<ISkinRigblock*> mOrderedParts;
    bool mIdle = false;
    bool mFinalBuild = false;
    double mIdleSeconds = 0.0; // kept by the owner: seconds since the creature last changed
    float mCoarseResolution = kCoarseResolution;
    float mFineResolution = kFineResolution;
    float mCurrentResolution = kFineResolution;

private:
    ISkinResolutionBuild* mResolutionBuild = nullptr;
    double (*mClock)() = nullptr;
};

} // namespace Skinner
