#pragma once
// cCreatureRig: the skeleton shared by every creature of one model. An ordered list of rig
// blocks (block 0 the root, each block one joint) with their tree links and mirror twins,
// boxes and origins, capabilities, deform channels, mass and sound ids, and creature-wide
// flags. Rigs are filled from a rig file (RigFile.h) or from a creature model description
// (RigFromModel.h); both end with Finish, which merges, adds fake feet, re-roots, orders the
// blocks depth first and analyses the skeleton (chains, spine, lengths, bounds).
//
// Reference counted: a new rig has count 0; AddRef returns the new count; Release at zero
// deletes the rig and returns 0.

#include "animation/runtime/rigs/BlockCapabilities.h"

#include <cstdint>
#include <vector>

constexpr float kRigLargestFloat = 3.4028235e38f;
// The most blocks a finished rig may hold, and the size of its index table.
constexpr int32_t kRigMaxBlocks = 255;

struct RigBlock
{
    char name[260] = {};
    uint32_t instanceId = 0;
    uint32_t groupId = 0;
    float position[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
    float baseOrientation[4] = {0, 0, 0, 1};
    float halfExtents[3] = {0, 0, 0};
    float originOffset[3] = {0, 0, 0};
    BlockCapabilities capabilities;
    int32_t index = -1;
    int32_t parentIndex = -1;
    int32_t symmetricIndex = -1; // -1 none, -2 not given (until the twin search)
    int32_t firstChildIndex = -1;
    int32_t childCount = 0;
    int32_t descendantCount = 0;
    uint32_t roleFlags = 0; // chain group code
    RigBlock* parentBlock = nullptr;
    RigBlock* firstChildBlock = nullptr;
    int32_t fileIndex = -1;
    char boneName[260] = {};
    float cal3DOrigin[3] = {0, 0, 0};
    float effectsOrigin[3] = {0, 0, 0};
    int32_t submeshIndex = -1;
    uint8_t leftHanded = 0;
    float jointInBlock[3] = {0, 0, 0};
    float jointInParent[3] = {0, 0, 0};
    float pivot[3] = {0, 0, 0};
    float pivotLength = 0;
    float nearestDistance = 0;
    uint8_t jigglable = 0;
    uint8_t extraJiggly = 0;
    float scale = 0;
    float modelValue = 0;
    DeformChannelList deformChannels;
    float mass = 0;
    uint32_t soundIdFoot = 0xFFFFFFFFu;
    uint32_t soundIdMouth = 0xFFFFFFFFu;
    uint8_t noAttachFlag = 0;

    // Runtime fields (finishing step and analysis).
    uint8_t mergeFlag = 0;   // folded into its nearest unmarked ancestor
    uint8_t legChain = 0;    // a foot lies at or below the block
    uint8_t chainExtra = 0;  // limb chain coded 0x3FFF00 + 0x100 by the chain grouping
    int32_t chainBase = -1;  // first chain stop (spin block) at or above
    int32_t reachRoot = -1;  // root of the block's reach chain; -3 unset under a chainless parent
    int32_t middleJoint = -1;
    float pathLength = 0;
    float straightLength = 0;
    float dropHeight = 0;
    float reach = 0;
    float boneVector[3] = {0, 0, 0};
    float boneLength = 0;
    float bendNormal[3] = {0, 0, 0};
    float bendVector[3] = {0, 0, 0};
    float spineRadius = 0;
    float extentTerm = 0;
    float solverMassTerm = 0;
};

struct RigAttachmentPoint
{
    uint32_t id = 0;
    int32_t blockIndex = 0;
    float size = 0;
    float position[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
};

struct RigSpineEntry
{
    int32_t block;
    uint8_t side;
};

// A limb chain: from a joint up to its chain end.
struct RigChainRecord
{
    int32_t joint = -1;
    int32_t chainEnd = -1;
    int32_t beforeEnd = -1;
    int32_t jointCount = 0;
    float length = 0;
    float straightDistance = 0;
    float volume = 0;
    float relativePosition[3] = {0, 0, 0};
    float relativeRotation[4] = {0, 0, 0, 1};
    uint8_t twin = 0;
};

// An inverse bind transform: a 3x3 rotation (row by row, carrying column vectors) and a
// translation.
struct RigBindTransform
{
    float rotation[9];
    float translation[3];
};

// Options of FindLimbChain.
struct LimbChainOptions
{
    bool single = false;           // the joint alone is the chain (no chain end)
    bool allowFoot = false;        // a foot may start a chain
    bool allowUnderFoot = false;   // a joint below a foot may start a chain
    bool rejectCapableChildren = false; // refuse a joint whose children carry capabilities
    bool requireCapabilities = false;   // refuse a joint without capabilities of its own
    bool twoLevels = false;        // walk two levels instead of up to the chain stop
};

class cCreatureRig
{
public:
    cCreatureRig();
    cCreatureRig(const cCreatureRig&) = delete;
    cCreatureRig& operator=(const cCreatureRig&) = delete;

    int32_t AddRef() { return ++refCount; }
    // Deletes the rig when the count reaches 0 (a rig never added is deleted at once).
    int32_t Release();
    // Empties the lists (keeping their storage) and restores every default.
    void Reset();

    // The block of a record (file) index: -1 for none or a negative index; indexes of 255 and
    // more map to themselves.
    int32_t BlockOfFileIndex(int32_t fileIndex) const;
    bool IsBlock(int32_t index) const { return index >= 0 && size_t(index) < blocks.size(); }

    // --- Analysis ---
    void RebuildJointTable();
    void FindChainBases();
    void ComputeLengths();
    void BuildLegPlanes();
    void BuildSpine();
    void TagSpine();
    void SpineRadius();
    // The minimum and maximum of the block boxes' six face points.
    void ComputeBounds(float outMin[3], float outMax[3]) const;
    // Over spin blocks: the lowest point of their rotated boxes (0 without any).
    float LowestBodyPoint() const;
    // Over childless limb blocks that are not feet (and not excluded): the lowest; -1 none.
    int32_t LowestLimbJoint(float& outHeight, const std::vector<uint8_t>* excluded) const;
    float AverageFootPathLength() const;
    void GroupChains();
    void MarkLimbPath(int32_t block);
    bool FindLimbChain(int32_t joint, const LimbChainOptions& options, RigChainRecord& out) const;
    void ComputeChainTransform(RigChainRecord& record) const;
    // For mouth or grasp blocks the block's position and its parent's index; otherwise the
    // block's own index and its position less its rotated pivot.
    void JointAnchor(int32_t block, float outPoint[3], int32_t& outIndex) const;
    // The four planar distance forms (form 0 to 3) between two blocks' positions.
    float PlanarDistance(int32_t form, float factor, int32_t a, int32_t b) const;
    void UpdateMassTerms();
    // The bottom of a block's rotated box (z less its three rotated half extents).
    float BoxBottom(int32_t block) const;

    // --- Finishing ---
    // True when the rig is usable: at most 255 blocks, a valid starting root, parent links
    // forming one tree under block 0.
    bool Finish();
    bool Reorganise(int32_t startRoot);
    int32_t AddFakeFeet();
    int32_t AddFakeFoot(const float footPosition[3], int32_t limbBlock);
    void BuildChainRecords();
    bool InsertChainRecord(RigChainRecord record, bool matchTwins, bool skipSameParent);
    void CollectSpineBlocks();
    // True when every block but block 0 has a parent inside the list, block 0 has none and
    // every parent chain reaches block 0.
    bool ParentsFormTree() const;

    char16_t name[260] = {};
    char sourceName[256] = {};
    uint32_t resourceKey[2] = {0, 0};
    uint32_t modelInstanceId = 0;
    uint32_t modelGroupId = 0;
    uint32_t modelKind = 0;
    float modelVectors[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    int32_t refCount = 0;
    uint32_t evaluatedConditions = 0;
    uint32_t conditionResults = 0;
    int32_t cal3DRootBlockIndex = -1;
    uint8_t hasZeroDeformChannel = 0;
    int32_t blockIndexTable[kRigMaxBlocks];
    std::vector<RigBlock> blocks;
    std::vector<RigAttachmentPoint> attachmentPoints;
    int32_t footBlockCount = 0;
    int32_t isPlant = 0;
    uint8_t finishListEmpty = 0;
    uint8_t ignoreGait = 0;
    // Body-wide switches of the creature bodies: a body rig (feet planted by the body
    // solver), a static rig (no locomotion), the unused mark cleared when a body binds, and
    // the stride length of its gaits (0: each body derives it, cCreatureInstance::StrideLength).
    uint8_t bodyFlag = 0;
    uint8_t isStatic = 0;
    uint8_t unused = 1;
    float strideLength = 0;
    // The speed at which a creature's moving animation has fully replaced its standing one.
    float referenceSpeed = 1.0f;
    // The creature's three colours (red, green, blue); the blocks display draws with the first.
    float colors[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    // Set when only caches still use the rig, so that the manager may trim and free it.
    uint8_t releasable = 0;

    // Owned by the finishing step.
    int32_t rawBlockCount = 0;
    int32_t fileBlockCount = 0;
    std::vector<RigBindTransform> bindTransforms;
    float boundsOrigin[3] = {0, 0, 0};
    float boundsExtent[3] = {0, 0, 0};
    float boundsDiagonal = 0;
    float averageFootPathLength = 0;
    float maxPathLength = 0;
    float maxFootPathLength = 0;
    std::vector<RigSpineEntry> spineList;
    std::vector<RigChainRecord> chainRecords;
    int32_t startRootBlock = -1;
    int32_t lastSpineBlock = -1;
    int32_t spineStart = -1;
    float tuningValue = 4.0f;

private:
    ~cCreatureRig() = default;
};

// Resets a block to the defaults of a new block.
inline void ResetRigBlock(RigBlock& block)
{
    block = RigBlock();
}
