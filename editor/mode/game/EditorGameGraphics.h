#pragma once
// The game's drawing of the creature in the editor: the eight named draw callbacks the editor's
// render pipeline script calls back into the mode, the material-control block and shadow
// data they publish, the per-part highlight value the creature shader reads (entry 732 of each
// part's material information), and the backdrop level the editor loads behind the creature.
// Main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <vector>

class IViewer;
class LootInventory;
class cEditorRigblock;
class cMaterialInfo;
class cPropertyList;
namespace Materials {
class cScriptRenderer;
}
namespace RenderPipeline {
class IGameRenderPipeline;
}
struct FrameStatistics;

inline constexpr uint32_t kCreatureStage = 0x925CDF39u;
inline constexpr uint32_t kCreatureModelType = 0x465C50BAu;
inline constexpr uint32_t kShaderShadowData = 547;
inline constexpr uint32_t kShaderShadowControl = 676;
inline constexpr uint32_t kShaderMaterialControl = 681;
inline constexpr uint16_t kHighlightEntry = 732;
inline constexpr uint32_t kBackdropLevelProperty = 0xB2718D70u;
inline constexpr const char* kDefaultBackdropLevel = "Lobby_Spaceship_Veski.level";
// The tools whose parts take part in highlighting.
inline constexpr uint32_t kLimbToolId = 0xFAB2A3D8u;
inline constexpr uint32_t kWeaponToolId = 0x58891023u;

// What the pipeline's callbacks reach of the editor mode (the callbacks' context).
class IEditorDrawTarget
{
public:
    // Forwards to the preview world's renderer draw, when there is one.
    virtual void RenderCreatureAnim(uint32_t a, int32_t b, IViewer* const* viewers, FrameStatistics* statistics) = 0;
    virtual void SetSkinModelColors() = 0;
    // The mode's shadow-data member (published as shader data 547).
    virtual const void* GetShadowData() = 0;

protected:
    ~IEditorDrawTarget() = default;
};

// Where the callbacks are registered: the render pipeline, or a recorder in tests.
class IEditorDrawCallbacks
{
public:
    using Callback = void (*)(void* context, uint32_t argument1, int32_t argument2, IViewer* const* viewers,
                              FrameStatistics* statistics);
    virtual void RegisterCallback(const char* name, Callback function, void* context) = 0;
    virtual void SetStageEnabled(uint32_t stage, bool on) = 0;

protected:
    ~IEditorDrawCallbacks() = default;
};

// The eight callbacks in their order of registration.
struct sEditorDrawCallback
{
    const char* mName;
    IEditorDrawCallbacks::Callback mFunction;
};
extern const sEditorDrawCallback kEditorDrawCallbacks[8];

// Registers the eight callbacks with the target as context; with creature information, the
// creature stage is on exactly for the creature model type.
void RegisterEditorDrawCallbacks(IEditorDrawCallbacks& pipeline, IEditorDrawTarget* target,
                                 bool hasCreatureInformation, uint32_t modelType);
// The same over the scripted render pipeline.
void RegisterEditorDrawCallbacks(Materials::cScriptRenderer& pipeline, IEditorDrawTarget* target,
                                 bool hasCreatureInformation,
                                 uint32_t modelType);

// The renderer features the editor turns on when its graphics start (29 again every frame).
inline constexpr int32_t kEditorRenderFeatures[2] = {15, 29};

// The editor render pipeline (0x38311BDC) among the material manager's pipelines, as a data
// pipeline or as a Lua one; null when it is not of that kind or there is none.
Materials::cScriptRenderer* EditorRenderPipeline();
RenderPipeline::IGameRenderPipeline* EditorScriptPipeline();
// Switches a stage of the editor pipeline (a Lua pipeline's option of that id); false without
// the pipeline.
bool SetEditorPipelineStage(uint32_t stage, bool on);
// The callbacks as "Custom" functions of a Lua pipeline, which keeps them until
// ReleaseEditorDrawCallbacks (or the next registration) takes them out again.
void RegisterEditorDrawCallbacks(RenderPipeline::IGameRenderPipeline& pipeline, IEditorDrawTarget* target,
                                 bool hasCreatureInformation, uint32_t modelType);
void ReleaseEditorDrawCallbacks();
// The game's part of the editor's graphics start: the two renderer features on, the eight
// callbacks and the creature stage on the editor pipeline when it exists, then the game
// graphics started on that pipeline. Whether the pipeline exists.
bool StartEditorGameGraphics(IEditorDrawTarget* target, bool hasCreatureInformation, uint32_t modelType);
// The global game clock goes on by one frame: the first step of each editor frame, before the
// editor's own update.
void AdvanceEditorGameClock();
// The game's part of an editor frame, after the editor's own update and its screen: feature
// 29 on again, the game world's visible set from the mode's camera, the game state machine's
// update when it has a current state, the game graphics' frame (step 0), the game UI's frame
// and its trigger sets' update. Absent neighbours are skipped.
void RunEditorGameFrame();

// The material-control block shader data 681 points at: groups 1 and 2 ones, group 3 zeros,
// group 4 all of bit 0 of the last "setMaterialControl" argument.
const float* EditorMaterialControlBlock();

// One part as the highlight reads it; indices are into the part list, -1 for none.
struct sHighlightPart
{
    uint64_t mLootItemId = 0;
    int32_t mTwin = -1;
    bool mLimbFlags = false; // flag bit 44 or 45
    bool mWeapon = false;    // the part's kind is "weapon"
    Zo::ResourceKey mAssetKey;
};

struct sHighlightScene
{
    const LootInventory* mpInventory = nullptr;
    bool mHasCreatureInformation = false;
    bool mHasCreatureAsset = false;
    std::vector<uint64_t> mMatchingTemplates;
    int32_t mHover = -1;
    int32_t mSelected = -1;
    int32_t mCurrent = -1;
    bool mLimbToolEnabled = false;
    bool mWeaponToolEnabled = false;
    // The creature data's editable-part list; null when it has none.
    const std::vector<Zo::ResourceKey>* mpEditableParts = nullptr;
};

// (quality + 8 x state + 1) / 255 for a part that takes part in highlighting, else 1.0.
float EditorHighlightValue(const std::vector<sHighlightPart>& parts, int32_t index, const sHighlightScene& scene);
// Stores the value as float 0 of the material information's entry 732 (made when missing),
// floats 1 to 3 zero.
void WriteHighlightEntry(cMaterialInfo& info, float value);

// The material information of the part's render object (its model in the editor model world),
// made and given to the object when it has none; null when the part has no render object.
cMaterialInfo* EditorPartMaterialInfo(const cEditorRigblock& part);

// The backdrop level's name: the editor property list's string 0xB2718D70, else the default.
std::string EditorBackdropLevelName(const cPropertyList* editorProperties);
