#pragma once
// cBakeWorkRecord: what the geometry bake of a non-creature model gathers for the render that
// follows it. One per stages object, reset when a bake starts and when it ends. The per-part
// lists run in step, one entry per instanced part (index i of each belongs to the same part):
// its render object, its mesh, its placement, its cast-shadow flag, whether it draws skinned,
// and its material table. The override sets, the attachments, the second attachment set and the
// representative belong to the model as a whole. The output list is the model's property list
// the bake writes its results into.
//
// The render stage reads the lists after kMsgBakeGeometryReady; it takes its own references
// on what it keeps (the meshes, the render objects, the override sets).

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class cEditorModel;
class cEditorRigblock;
class cJob;
class cMaterialInfo;
class cMeshData;
class cPropertyList;
class cTexture;
class IEditorModelWorld;
struct EditorInstance;

namespace BakeStagesPath {

// One shader-data item of an override set: its id and its bytes.
struct sBakeOverrideItem
{
    uint16_t mId = 0;
    std::vector<uint8_t> mData;
};

// The shader-data items a draw batch of a high-resolution mesh uses in place of its
// material's; shared (atomic count).
class cBakeOverrideSet : public Zo::AtomicRefCounted
{
public:
    ~cBakeOverrideSet() override;

    std::vector<sBakeOverrideItem> mItems;
    // The textures its texture-set items name, a use held on each while the set lives.
    std::vector<cTexture*> mTextures;

    // FNV-1 from the offset basis over each item in order: the two bytes of its id (low byte
    // first), then its data bytes unless the id is 512.
    uint32_t Hash() const;
    // The same number of items, each pair with the same id, data size and data bytes.
    bool Equals(const cBakeOverrideSet& other) const;
};

// A part's table from material index to material object, sorted by index (objects held).
struct sBakeMaterialEntry
{
    int32_t mIndex = 0;
    cMaterialInfo* mpMaterial = nullptr;
};
using tBakeMaterialTable = std::vector<sBakeMaterialEntry>;

// An attachment of the model: its key and where it stands.
struct sBakeAttachment
{
    Zo::ResourceKey mKey;
    Transform mTransform;
};

// An entry of the second attachment set: its key, where it stands and the index of the render
// instance of the part it belongs to.
struct sBakeSecondAttachment
{
    Zo::ResourceKey mKey;
    Transform mTransform;
    int32_t mRenderInstance = -1;
};

// An output property the bake writes into the model's list (kept in the order written).
struct sBakeOutputProperty
{
    uint32_t mId = 0;
    uint32_t mType = 0; // the property's type tag
};

class cBakeWorkRecord
{
public:
    cBakeWorkRecord() = default;
    ~cBakeWorkRecord();
    cBakeWorkRecord(const cBakeWorkRecord&) = delete;
    cBakeWorkRecord& operator=(const cBakeWorkRecord&) = delete;

    // Lets go of everything held and empties every list; the editor's objects (the model, its
    // world and the kept parts) go through mReleaseModel, which the geometry bake sets.
    void Reset();

    // Index of an override set equal to set (the record's own index), appending it (one
    // reference taken) when there is none yet.
    int32_t AddOverrideSet(cBakeOverrideSet* set);

    // ---- the bake
    cJob* mpJob = nullptr;                       // the work job (held)
    Zo::ResourceKey mKey;                        // the model's key
    cEditorModel* mpModel = nullptr;             // the loaded editor model (held)
    IEditorModelWorld* mpWorld = nullptr;        // the world its parts are built into (held)
    std::vector<cEditorRigblock*> mKeptParts;    // the parts the filter kept (held)
    // Lets go of the model, its world and the kept parts, and clears the three.
    std::function<void(cBakeWorkRecord& record)> mReleaseModel;
    size_t mProgress = 0;                        // the next kept part to instance
    float mMinPartSize = 0;                      // 0x02F35189
    uint16_t mEntryFlags = 0;                    // the queue entry's flags
    int32_t mMeshItemTotal = 0;                  // the running total of kind-5 items

    // ---- per part, in step
    std::vector<EditorInstance*> mRenderObjects;       // the parts' model instances (one use held)
    std::vector<cMeshData*> mMeshes;                   // each part's mesh (held)
    std::vector<Transform> mPlacements;                // each part's placement
    std::vector<uint8_t> mCastShadows;                 // 1: the part casts a shadow
    std::vector<uint8_t> mSkinned;                     // 1: the part's mesh draws skinned
    std::vector<tBakeMaterialTable> mMaterialTables;   // each part's material table

    // ---- high-resolution overrides
    std::vector<cBakeOverrideSet*> mOverrideSets;                // held
    std::unordered_multimap<uint32_t, int32_t> mOverrideSetIndex; // hash -> index in mOverrideSets

    // ---- attachments
    std::vector<sBakeAttachment> mAttachments;             // 0x032F4549 with their transforms
    std::vector<sBakeSecondAttachment> mSecondAttachments; // 0xF1FAE962

    // ---- representative
    bool mbHasRepresentative = false;
    uint32_t mRepresentative = 0;   // 0x046D0560
    float mRepresentativeFactor = 0; // the part's scale

    // ---- the model
    std::u16string mDisplayName;
    std::u16string mZprPath;
    cPropertyList* mpOutput = nullptr;            // the model's output list (held)
    std::vector<sBakeOutputProperty> mOutputList; // what the bake wrote into it
};

} // namespace BakeStagesPath
