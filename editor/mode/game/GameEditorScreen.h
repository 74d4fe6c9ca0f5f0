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
    bool HasBakedCreature() override;
    bool RequestMode(int32_t mode) override;
    cPaletteTabs* GetPaletteTabs(int32_t index) override;
    bool HasCameraController() override;
    void ZoomCamera(float step) override;
    void TurnCamera(float step) override;
    void OnKeyDown(uint32_t key, uint32_t modifiers) override;
    void OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnButtonDown(const float values[3]) override;
    bool OnButtonUp(const float values[3]) override;
    void OnPointerMoved(const float values[3]) override;
    void OnWheel(uint32_t button, const float values[3]) override;
    int32_t GetModelTypeCount() override;
    uint32_t GetModelTypeId(int32_t index) override;
    uint32_t GetModelType() override;
    void SetModelType(uint32_t type) override;
    uint32_t GetConfigurationId() override;
    int32_t GetState() override;
    void ResetTool(int32_t value) override;
    bool IsModified() override { return HasUnsavedChanges(); }
    bool GetNoPromptFlag() override;
    sEditorCreationKey GetCurrentKey() override;
    void RunPendingUIAnimation() override;
    void Leave(int32_t way, int32_t value, bool modified) override;
    void Confirm(bool modified, int32_t value) override;
    int32_t CompareWithSecondKey(const sEditorCreationKey& key) override;
    void ActivateKeyHint(int32_t code) override;
    void TestStoredKey(const sEditorCreationKey& key, bool& a, bool& b) override;
    bool IsCreation(const Zo::ResourceKey& key) override;
    void ActivateComparisonHint() override;
    void RunModelExport() override;
    uint32_t GetFlagWord() override;
    void RefreshFromScreen() override;
    bool TestDroppedCreationKey(const Zo::ResourceKey& key) override;
    uint32_t GetCreationModelType(const Zo::ResourceKey& key) override;
    bool AllowsLoadingCreation(const Zo::ResourceKey& key) override;
    bool AcceptsLoading() override;
    void LoadCreation(uint32_t modelKind, const Zo::ResourceKey& key) override;
    void LoadWithReferenceKey(const Zo::ResourceKey& key) override;
    void OnActionButton1(int32_t a, int32_t b) override;
    void OnActionButton2() override;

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
    // The screen's enabled state (off while a save runs) and the undo and redo buttons as the
    // history last set them.
    bool mbEnabled = true;
    bool mbUndo = false;
    bool mbRedo = false;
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

// The screen the game editor mode made last and has not released, as the program's save
// services reach it (nothing happens without one): whether it is up, its enabled state and
// switch (off dims its buttons while a save runs; on gives the undo and redo buttons back as
// the history left them), its status line (also logged), the undo and redo buttons' switches
// and the export dialog.
bool HasLiveEditorScreen();
bool IsLiveEditorScreenEnabled();
void SetLiveEditorScreenEnabled(bool on);
void ShowLiveEditorScreenStatus(const std::u16string& text);
void SetLiveEditorScreenHistoryButton(bool redo, bool enabled);
void OpenLiveEditorScreenExportDialog();

// The game editor mode in an edit (cAppModeEditor::Editing; null: none). Its screen, once made,
// is the one the process-wide entries answer from.
cAppModeEditor* ActiveGameEditorMode();
