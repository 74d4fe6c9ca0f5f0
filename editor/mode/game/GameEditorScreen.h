#pragma once
// The game's editor screen as the editor mode holds it: the stats screen, made by the mode when
// it sets up its user interface and released when it leaves, with the mode's side of what the
// screen asks (IEditorScreenHost and IEditorStatsMode over the mode), the state of the stat
// bars' easing from frame to frame, and the process-wide entries the screens and the host read
// (EditorScreenHooks, EditorHostGame) answered from the game editor mode in an edit. Main
// thread only.

#include "editor/mode/IEditorScreenHost.h"
#include "editor/mode/game/EditorStatsScreen.h"

#include <cstdint>

class cAppModeEditor;
class cEditorRigblock;
class cMaterialInfo;

// The material information a part's highlight value goes into; null: the part has no render
// object.
using PartMaterialInfoSource = cMaterialInfo* (*)(const cEditorRigblock& part);

// The screen layout the mode's configuration names (key 0x700ED5E1) and its group.
inline constexpr uint32_t kGameEditorLayoutKey = 0x700ED5E1u;
inline constexpr uint32_t kGameEditorLayoutGroup = 0x40464100u;
// Editor setting: the flair slots are shown in the second palette.
inline constexpr uint32_t kCfgSlotsInPalette = 0x09C1B9C0u;

class cGameEditorScreenSource final : public IEditorScreenHost, public IEditorStatsMode
{
public:
    explicit cGameEditorScreenSource(cAppModeEditor& mode) : mMode(mode) {}

    // ---- IEditorScreenHost
    bool HasBakedCreature() override { return false; }
    bool RequestMode(int32_t mode) override;
    cPaletteTabs* GetPaletteTabs(int32_t) override { return nullptr; }
    bool HasCameraController() override { return false; }
    void ZoomCamera(float) override {}
    void TurnCamera(float) override {}
    void OnKeyDown(uint32_t key, uint32_t modifiers) override;
    void OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnButtonDown(const float*) override { return false; }
    bool OnButtonUp(const float*) override { return false; }
    void OnPointerMoved(const float*) override {}
    void OnWheel(uint32_t, const float*) override {}
    int32_t GetModelTypeCount() override { return 1; }
    uint32_t GetConfigurationId() override;
    int32_t GetState() override { return 0; }
    void ResetTool(int32_t) override {}
    bool IsModified() override { return HasUnsavedChanges(); }
    bool GetNoPromptFlag() override { return false; }
    sEditorCreationKey GetCurrentKey() override { return {}; }
    void RunPendingUIAnimation() override {}
    void Leave(int32_t, int32_t, bool) override {}
    void Confirm(bool, int32_t) override {}
    int32_t CompareWithSecondKey(const sEditorCreationKey&) override { return 28; }
    void ActivateKeyHint(int32_t) override {}
    void TestStoredKey(const sEditorCreationKey&, bool& a, bool& b) override { a = b = false; }
    bool IsCreation(const Zo::ResourceKey&) override { return false; }
    void ActivateComparisonHint() override {}

    // ---- IEditorStatsMode
    OV::cAsset* GetCreatureAsset() override;
    bool HasCreatureWord() override;
    bool HasUnsavedChanges() override;
    int32_t CheckModel() override;
    void SaveCreature() override;
    bool IsBaking() override { return false; }
    int32_t GetSubMode() override;
    bool ShowsSlotsInPalette() override;
    const LootSlotPanel* GetSlotPanel(bool flair) override;
    bool GetBaseStatistics(float (&base)[9]) override;
    std::vector<float> GetStatMaxima() override;
    bool GetAbilitySlots(uint32_t (&abilities)[5]) override;
    void SetAbilitySlotId(int32_t index, uint32_t abilityId) override;
    std::u16string FormatAbilityStatLine(uint32_t abilityId) override;

    // Stores each part's highlight value, in part order, in entry 732 of the material
    // information the source gives it.
    void WriteHighlightValues(PartMaterialInfoSource source);

private:
    cAppModeEditor& mMode;
};

// The mode's screen: the stats screen with the mode's side and the shown stat values.
struct sGameEditorScreen
{
    explicit sGameEditorScreen(cAppModeEditor& mode) : mSource(mode) {}
    cAppModeEditor* mpMode = nullptr;
    cGameEditorScreenSource mSource;
    cEditorStatsScreen* mpScreen = nullptr; // counted
    bool mbInitialized = false;
    float mShown[cEditorStatisticsDisplay::kAttributeCount] = {};
    float mSpeed[cEditorStatisticsDisplay::kAttributeCount] = {};
};

// The screen hooks of the game's editor mode: each Enter makes and initialises a stats screen
// (a screen whose layouts do not load is kept uninitialised and draws nothing), each frame
// updates it and eases its stat bars, each Exit shuts it down and releases it. Also answers
// EditorScreenHooks and the mode's entries of EditorHostGame from the mode whose screen is up.
void InstallGameEditorScreens();

// Where the frames put the parts' highlight values (the render objects' own material
// information until changed; null: nowhere).
void SetPartMaterialInfoSource(PartMaterialInfoSource source);

// The game editor mode in an edit (cAppModeEditor::Editing; null: none). Its screen, once made,
// is the one the process-wide entries answer from.
cAppModeEditor* ActiveGameEditorMode();
