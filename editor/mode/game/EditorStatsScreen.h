#pragma once
// cEditorStatsScreen: the game's editor screen. On top of the shared editor screen it shows the
// creature's statistics panel, its four ability icons with their stat lines and tooltips, the
// collection screen and the name placard (only for a creature with a creature asset), plays a
// visual effect while the creature's textures bake, adds the game's sub-mode 3, asks before
// switching to another creature while the current one has unsaved changes, and sends the
// editor's UI-time telemetry events. What it reads of the game's editor mode comes through
// IEditorStatsMode. Reference counted (count starts at 0); main thread only.

#include "editor/mode/game/EditorStatisticsDisplay.h"
#include "editor/ui/EditorSharedUI.h"
#include "ui/windows/IUILayouts.h"

#include <cstdint>
#include <memory>
#include <string>

class IEditingTarget;
class LootSlotPanel;
class cTarnEditorCollectionUI;
class cTarnEditorNamePlacard;
namespace OV {
class cAsset;
}

// The game's editor mode as its screen reads it.
class IEditorStatsMode
{
public:
    // The creature asset the creature information names; null when none.
    virtual OV::cAsset* GetCreatureAsset() = 0;
    // The mode's creature word is set (the chat screen runs beside the editor).
    virtual bool HasCreatureWord() = 0;
    // Either of the model-changed flags is set.
    virtual bool HasUnsavedChanges() = 0;
    // The model check status (0 fine, 5 over budget).
    virtual int32_t CheckModel() = 0;
    virtual void SaveCreature() = 0;
    // The creature's textures are baking.
    virtual bool IsBaking() = 0;
    virtual int32_t GetSubMode() = 0;
    // Editor setting 0x09C1B9C0.
    virtual bool ShowsSlotsInPalette() = 0;
    // The parts (false) or flair (true) slot panel while its palette model and view exist.
    virtual const LootSlotPanel* GetSlotPanel(bool flair) = 0;
    // The base statistics record and the configured maxima of the stat bars.
    virtual bool GetBaseStatistics(float (&base)[9]) = 0;
    virtual std::vector<float> GetStatMaxima() = 0;
    // The class record's five ability ids (0: none); false without a class record.
    virtual bool GetAbilitySlots(uint32_t (&abilities)[5]) = 0;
    // Stores an ability id as the creature information's slot id at the index.
    virtual void SetAbilitySlotId(int32_t index, uint32_t abilityId) = 0;
    // The formatted stat line of an ability for the current statistics.
    virtual std::u16string FormatAbilityStatLine(uint32_t abilityId) = 0;

protected:
    ~IEditorStatsMode() = default;
};

// The neighbours of the screen beside the mode; a null entry is skipped.
struct sEditorStatsNeighbours
{
    void (*mTelemetry)(const char* name, const char* data) = nullptr;
    // Shows and hides the chat screen (display mode 1), and its per-frame update.
    void (*mShowChat)(bool show) = nullptr;
    void (*mUpdateChat)() = nullptr;
    void (*mShowAbilityTooltip)(const char* name, uint32_t abilityId, float x, float y) = nullptr;
    void (*mHideTooltip)(const char* name) = nullptr;
    // The baking effects: play by id and mode, stop, and whether a played effect has ended.
    void (*mPlayEffect)(uint32_t effectId, int32_t mode) = nullptr;
    void (*mStopEffect)(uint32_t effectId) = nullptr;
    bool (*mEffectEnded)(uint32_t effectId) = nullptr;
    // Whether the collection screen and the placard are opened (the game UI's Flash UI).
    bool mOpenFlashScreens = true;
};

// The neighbours new screens of CreateEditorStatsScreen get: the chat screen of the game UI,
// the rest as the program installs them.
sEditorStatsNeighbours& EditorStatsDefaults();

class cEditorStatsScreen;
// The game's editor screen for the editor mode's CreateEditorUI (count 0, tag "OV_Editor").
cEditorStatsScreen* CreateEditorStatsScreen();

class cEditorStatsScreen final : public cEditorSharedUI, private IMessageBoxAnswer
{
public:
    static constexpr const char* kAllocationTag = "OV_Editor";
    static constexpr uint32_t kCastStats = 0x0A543409u;
    static constexpr uint32_t kSlotPanelWindow = 0x0AC0557Du;
    static constexpr uint32_t kStatisticsPanel = 0x0AB1A714u;
    static constexpr uint32_t kAbilityPanel = 0x0AF0CB6Bu;
    static constexpr uint32_t kAbilityWindows[4] = {0x0AEFF1C1u, 0x0AEFF1C2u, 0x0AEFF1C3u, 0x0AEFF1C4u};
    static constexpr int32_t kAbilitySlots[4] = {0, 2, 3, 4};
    static constexpr uint32_t kAbilityIcon = 0x0AEFF321u;
    static constexpr uint32_t kAbilityStatLine = 0x0AEFF43Fu;
    static constexpr uint32_t kIconType = 0x2F7D0004u;
    static constexpr uint32_t kIconGroup = 0x099DFB88u;
    static constexpr uint32_t kTooltipAnchor = 0x0AFB7671u;
    static constexpr uint32_t kIgnoredWindow = 0x0B22111Bu;
    static constexpr uint32_t kSubModeButton = 0x0AA07258u;
    static constexpr uint32_t kSlotMarker = 0x0A39D35Cu;
    static constexpr uint32_t kPartsSlotWindow = 0xF006F308u;
    static constexpr uint32_t kBakeEffect = 0xF81B6DE6u;
    static constexpr uint32_t kBakeLoopEffect = 0x412A0228u;
    static constexpr uint32_t kBakeDoneEffect = 0x43C6266Du;
    static constexpr uint32_t kMsgEditCreature = 0x0B162924u;
    static constexpr uint32_t kMsgSwitchCreature = 0x0B162701u;
    static constexpr uint32_t kMsgSlotsChanged = 0x0B63D973u;
    static constexpr uint32_t kSwitchDialog = 270;
    static constexpr uint32_t kDialogSave = 0x9653E4F7u;
    static constexpr uint32_t kDialogOverBudget = 0x4EE2DEE1u;
    static constexpr uint32_t kDialogInvalid = 0xD7AA1A81u;
    static constexpr uint32_t kPointerEnters = 26;
    static constexpr uint32_t kPointerLeaves = 27;
    static constexpr uint32_t kCommand = 0x287259F6u;
    static constexpr const char* kTooltipPrefix = "EditorAbilityTooltip";

    explicit cEditorStatsScreen(const sEditorStatsNeighbours& neighbours = {}) : mNeighbours(neighbours) {}
    cEditorStatsScreen(const cEditorStatsScreen&) = delete;
    cEditorStatsScreen& operator=(const cEditorStatsScreen&) = delete;

    void* Cast(uint32_t id) override;
    bool Initialize(IEditorScreenHost* host, IEditorStatsMode* mode, uint32_t layoutInstance, uint32_t layoutGroup,
                    bool noSavePrompt);
    bool Shutdown() override;
    void Update(uint32_t elapsedMs) override;
    void Hide() override;
    void Show() override;
    void SetSubMode(int32_t subMode);
    void RegisterMessages() override;
    void UnregisterMessages() override;
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // A window event of the screen: (window's control id, event kind, state); true when used.
    bool HandleWindowEvent(uint32_t controlId, uint32_t kind, int32_t state);

    void UpdateAbilityStatLines();
    void RefreshSlotRow(int32_t panelKind);
    int32_t ShowGearScore(float score);

    cEditorStatisticsDisplay* GetStatistics() const { return mpStatistics.get(); }
    cTarnEditorCollectionUI* GetCollection() const { return mpCollection; }
    cTarnEditorNamePlacard* GetPlacard() const { return mpPlacard; }
    const std::string& GetTooltipName() const { return mTooltipName; }
    uint32_t GetPlayingEffect() const { return mEffect; }
    uint32_t GetPendingDialog() const { return mPendingDialog; }
    IEditingTarget* GetPendingRequest() const { return mpPendingRequest; }
    int32_t GetSubMode() const { return mSubMode; }

private:
    ~cEditorStatsScreen() override;
    void SetUpAbilityIcons();
    void UpdateBakeEffect();
    void SetPendingRequest(IEditingTarget* target);
    void SendSwitch();
    void DropRequest();
    void OnMessageBoxAnswer(uint32_t button) override;
    int32_t AbilityWindowIndex(uint32_t controlId) const;

    sEditorStatsNeighbours mNeighbours;
    IEditorStatsMode* mpMode = nullptr;
    IUIWindow* mpSlotPanelWindow = nullptr;
    uint32_t mEffect = 0;
    IUIWindow* mpStatisticsPanel = nullptr;
    std::unique_ptr<cEditorStatisticsDisplay> mpStatistics;
    IUIWindow* mpAbilityPanel = nullptr;
    uint32_t mAbilityIds[4] = {};
    int32_t mTooltipCounter = 0;
    std::string mTooltipName;
    IEditingTarget* mpPendingRequest = nullptr;
    uint32_t mPendingDialog = 0;
    uint32_t mDialogKey = 0;
    bool mSwitchAfterSave = false;
    cTarnEditorCollectionUI* mpCollection = nullptr;
    cTarnEditorNamePlacard* mpPlacard = nullptr;
    int32_t mSubMode = 0;
    bool mListening = false;
};
