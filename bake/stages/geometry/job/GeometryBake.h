#pragma once
// cGeometryBake: the geometry bake of a model that is not a creature (buildings, vehicles,
// space craft, palettes). Started from the bake stages for a queue entry with item info only,
// it loads the model's editor model, builds its parts into the block data manager's geometry
// world and runs one work job (main thread) in steps:
//   1. the part filter: the parts brought up to date, each part with a model instance whose
//      box diagonal reaches the model's minimum part size (0x02F35189) kept;
//   2. the part instancing, one kept part a turn: the part's instance turned by pi about z
//      for the turn; its placement, cast-shadow flag, mesh (the full list's first mesh while
//      the bones of the parts so far stay within 64, else the simple list's), render instance
//      and material table appended to the work record; with the high-resolution flag the
//      draw batches' override sets; its attachments, its second-set entry and the
//      representative;
//   3. the property output into the model's list (attachments scaled by 0x00FBA611, the
//      capability sums, the display name, the representative or the vehicle family's default,
//      the building kinds), the parts released, the zpr path, and kMsgBakeGeometryReady sent.
// Main thread only.

#include "bake/BakeRequest.h"
#include "bake/stages/geometry/BakeWorkRecord.h"
#include "bake/stages/textures/BakeTextureStages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cEditorModel;
class cEditorRigblock;
class cJob;
class cMeshData;
class cPropertyList;
class cTexture;
class IEditorModelWorld;
class IJobManager;

namespace BakeStagesPath {

// The message the texture stages start the render from, declared beside them.
using BakeTextures::kMsgBakeGeometryReady;

// What the bake reads and writes.
inline constexpr uint32_t kMinPartSize = 0x02F35189u;        // float
inline constexpr uint32_t kPartNoShadow = 0x065FC9ABu;       // bool: the part casts no shadow
inline constexpr uint32_t kPartAttachmentKeys = 0x032F4549u; // key array
inline constexpr uint32_t kAttachmentTransforms = 0x02A907B6u; // transform array (part and output)
inline constexpr uint32_t kAttachmentKeysOut = 0x02A907B5u;  // key array
inline constexpr uint32_t kSecondSetKey = 0xF1FAE962u;       // key (part), key array (output)
inline constexpr uint32_t kSecondSetTransforms = 0xF1FAE963u;
inline constexpr uint32_t kSecondSetInstances = 0x04CACCCEu; // int32 array
inline constexpr uint32_t kSecondSetJoint = 0xC045A9A3u;     // the joint the second set stands at
inline constexpr uint32_t kRepresentative = 0x046D0560u;     // uint32
inline constexpr uint32_t kRepresentativeScore = 0x046D0572u; // float (part), float or int32 (output)
inline constexpr uint32_t kAttachmentScale = 0x00FBA611u;    // float
inline constexpr uint32_t kDisplayName = 0x043AFA7Eu;        // string16
inline constexpr uint32_t kZprFolderKey = 0x70104290u;       // key of the edited model's settings
// The running total of bones a geometry bake's full meshes may reach.
inline constexpr int32_t kGeometryBoneLimit = 64;
// Entry flags.
inline constexpr uint16_t kBakeWriteZpr = 0x04;
inline constexpr uint16_t kBakeHighResolution = 0x100;

// The texture a part's texture-set item names: type 0x2F4E681C (kBakePlaceholderTextureType)
// in group 0x40602100, the instance of the part list's mesh key (0x00F9EFBB, the first of
// BlockData::kRenderModelKeys), or, when that one is missing or not loaded, the one named
// "black" (0xDE609C02, the FNV-1 of the lower-case name).
inline constexpr uint32_t kPartTextureGroup = 0x40602100u;
inline constexpr uint32_t kBlackTextureInstance = 0xDE609C02u;

// What the material manager says of a draw batch's material key: when its material carries
// shader data (its flag 8), whether it has a value 535 (it samples the part's own texture) and
// a value 580 (it brings its own textures).
struct sBakeBatchMaterial
{
    bool mPartTexture = false; // 535
    bool mOwnTextures = false; // 580
};

// A mesh whose draw batches name their material keys (usage 21) but no material index (usage
// 20), as a model instance's meshes come, with the index of each batch's mesh in its model
// added: batch i draws mesh i, whose material object is the model instance's entry i. The
// index element goes into a copy (the model's own mesh is drawn elsewhere), which takes over
// the reference handed in; any other mesh comes back as it is.
cMeshData* WithBatchMaterialIndices(cMeshData* mesh);

// The program's part mesh lists: the full list, the meshes the part's instance draws; the simple
// list, the block model's own meshes posed with the handle values the part saves (one reference each
// appended; false when there are none).
bool ProgramPartMeshes(cEditorRigblock& part, bool simple, std::vector<cMeshData*>& out);

// Where the bake finds what it needs; an empty entry takes the program's own (the manager's
// geometry world, the saved model, the model instances' meshes, the model instances' material
// objects, the material manager's materials, the texture manager's textures), or, for the zpr
// entries, finds nothing.
struct sGeometryBakeSources
{
    IJobManager* mpJobs = nullptr; // null: the program's job manager
    // The world the parts are built into (one reference for the caller).
    std::function<IEditorModelWorld*()> mWorld;
    // The editor model of a key with its parts built into world (one reference); null when
    // it cannot be loaded.
    std::function<cEditorModel*(const Zo::ResourceKey& key, IEditorModelWorld* world)> mLoadModel;
    // The property list of the model key (one reference for the caller), null when none.
    std::function<cPropertyList*(const Zo::ResourceKey& key)> mModelList;
    // A part's full (simple false) or simple mesh list, one reference each appended; false
    // when it has none. The bake gives the full list's mesh its batches' material indices
    // (WithBatchMaterialIndices).
    std::function<bool(cEditorRigblock& part, bool simple, std::vector<cMeshData*>& out)> mPartMeshes;
    // A part's table from material index to material object for its mesh.
    std::function<void(cEditorRigblock& part, cMeshData* mesh, tBakeMaterialTable& out)> mMaterialTable;
    // The material manager's view of a batch's material key.
    std::function<sBakeBatchMaterial(uint32_t materialKey)> mBatchMaterial;
    // The texture of the key when there is one and it is loaded (no use added), else null.
    std::function<cTexture*(const Zo::ResourceKey& key)> mLoadedTexture;
    // The edited model's name while the editor mode (0x00DBDBA1) is active; false otherwise.
    std::function<bool(std::u16string& out)> mEditedModelName;
    // The folder of the edited model's zpr files; false when it has none.
    std::function<bool(std::u16string& out)> mZprFolder;
};

class cGeometryBake
{
public:
    explicit cGeometryBake(sGeometryBakeSources sources = {});
    cGeometryBake(const cGeometryBake&) = delete;
    cGeometryBake& operator=(const cGeometryBake&) = delete;

    // Starts the bake of key into the (reset) record: false when the model cannot be loaded,
    // has no parts or no job can be made.
    bool Start(const Zo::ResourceKey& key, const Bake::BakeParams& params, cBakeWorkRecord& record);

    // Stops the bake going on: its work job, not started, is cancelled; running, it ends at its
    // next step with nothing more done (no output, no message). For the owner's shutdown,
    // before the worlds and lists it reaches go.
    void Cancel();

private:
    enum class eStep : uint8_t
    {
        kFilter,
        kInstance,
        kOutput,
        kDone,
    };
    static bool RunStep(cJob* job, void* context);
    void FilterParts();
    void InstancePart(cEditorRigblock& part);
    void BuildOverrides(cMeshData& mesh, const tBakeMaterialTable& table, const cPropertyList* partList);
    void WriteOutput();
    void WriteZprPath();

    sGeometryBakeSources mSources;
    cBakeWorkRecord* mpRecord = nullptr;
    eStep mStep = eStep::kDone;
    cJob* mpJob = nullptr; // the work job of the bake going on (the record holds it)
};

} // namespace BakeStagesPath
