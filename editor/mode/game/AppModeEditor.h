#pragma once
// cAppModeEditor: the creature editor as the game runs it, the one application mode registered
// under "Editors". It keeps all of the common editor mode and adds the game's side: the player's
// loot parts and inventory, a fourth sub-mode (the Flair build mode), the creature's statistics,
// a part budget kept in step with the loot (counter 8 the allowance, counter 9 the amount
// spent), the game's editor callbacks and the "paintEffect" console command. Input reaching the
// mode is offered first to the web view, the Flash UI and the trigger sets, so the game's own
// screens keep working while the editor is shown.
//
// The mode is also the front end's editor services: opening an editing target fills a game
// creature information from the game client's set-up and switches to "Editors".
//
// The game's editor screen (the stats screen) comes in through the screen hooks below when the
// mode sets up its user interface; the mode's graphics set-up registers its draw callbacks with
// the editor pipeline and loads the backdrop level through the graphics hooks, and its frame
// runs the screen's. Main thread only.

#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/IEditorServices.h"
#include "editor/mode/game/EditorCreatureData.h"
#include "editor/mode/game/EditorGameGraphics.h"
#include "editor/mode/game/GameCreatureInfo.h"
#include "editor/mode/game/ILimbToolSteps.h"
#include "editor/mode/game/ILootBudgetOwner.h"
#include "editor/mode/game/LootPartData.h"
#include "editor/mode/game/LootSlotPanel.h"
#include "editor/mode/game/LootStatSums.h"

#include "editor/tools/EditorPointerRay.h"
#include "gameplay/rules/LootInfoAttributes.h"

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AppModeManager;
class cAttributeData;
class IInputConsumer;
class ILootInventory;
class IUIWindow;
class LootInventory;
class LootPaletteModel;
class cPaintEffectCommand;
class cPaletteTabs;
class cGameLimbToolSteps;
class cViewer;
struct cLootItem;

// The mode's registration: id, name and allocation tag.
inline constexpr uint32_t kGameEditorModeId = 0x00DBDBA1u;
inline constexpr const char* kGameEditorModeName = "Editors";
// The game's creature model type.
inline constexpr uint32_t kGameCreatureModelType = 0xF86BD1D6u;

// Makes the game's editor mode and registers it with the mode manager (null: nothing).
void RegisterGameEditorMode(AppModeManager* manager);

class cAppModeEditor : public cAppModeEditorBase,
                       public IEditorServices,
                       public ILootBudgetOwner,
                       public IEditorDrawTarget
{
    friend class cGameEditorScreenSource;

public:
    static constexpr int32_t kStatCount = int32_t(Gameplay::kLootInfoAttributeCount);
    // Budget counters of the loot allowance.
    static constexpr uint32_t kCounterLimit = 8;
    static constexpr uint32_t kCounterSpent = 9;
    static constexpr uint32_t kBudgetCounters = 10;
    // Activity codes of the game client: editing starts when the code is the first.
    static constexpr int32_t kActivityEditorRequested = 5000;
    static constexpr int32_t kActivityEditing = 6000;
    static constexpr int32_t kActivityTimerEditing = 3;
    static constexpr uint32_t kKeyEscape = 27;
    static constexpr uint32_t kModifierNoMenu = 0x40;
    // Part types (FNV-1 of the lower-cased words).
    static constexpr uint32_t kPartFoot = 0xB4B1179Du;
    static constexpr uint32_t kPartGrasper = 0xDD204963u;
    static constexpr uint32_t kPartWeapon = 0xE810D505u;
    // Enabled-tool ids of the game's placement tools and of the tag rule.
    static constexpr uint32_t kToolLimbEnd = 0xFAB2A3D8u;
    static constexpr uint32_t kToolWeapon = 0x58891023u;
    static constexpr uint32_t kToolTagRule = 0xE379CB4Cu;
    static constexpr uint32_t kTagReleaseOnPress = 0xB00F0FECu;
    // The messages of an active edit, in registration order.
    static const uint32_t kGameMessageIds[11];
    // Editor property list switches copied to App bools on Enter and ReadEditorConfig.
    static constexpr uint32_t kCfgSwitchA = 0x0B397A1Cu;
    static constexpr uint32_t kAppSwitchA = 0x0B3979BFu;
    static constexpr uint32_t kCfgSwitchB = 0x0B57DFFDu;
    static constexpr uint32_t kAppSwitchB = 0x0B57DF4Cu;
    static constexpr uint32_t kCfgEditorSwitch = 0x0AA886DAu;
    static constexpr uint32_t kCfgFlairSlotKey = 0x0AF4F4D7u;
    static constexpr uint32_t kCfgColourOverride = 0xF20E6E6Cu;
    // The screen elements of the two slot panels.
    static constexpr uint32_t kPartsSlotElement = 0xF006F308u;
    static constexpr uint32_t kFlairSlotElement = 0x0AC0557Du;
    // The editor render pipeline and its build stage.
    static constexpr uint32_t kEditorPipeline = 0x38311BDCu;
    static constexpr uint32_t kBuildStage = 0x826569F6u;

    cAppModeEditor();

    // One count for every interface.
    int32_t AddRef() override { return cAppModeEditorBase::AddRef(); }
    int32_t Release() override { return cAppModeEditorBase::Release(); }

    // ---- the mode manager's operations
    bool PostInitialize(AppModeManager* manager) override;
    bool Shutdown() override;
    bool Enter() override;
    void Exit() override;
    bool OnInputNotify(uint32_t value) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnMouseDown(uint32_t button, int32_t x, int32_t y, uint32_t modifiers) override;
    bool OnMouseUp(uint32_t button, int32_t x, int32_t y, uint32_t modifiers) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t modifiers) override;
    bool OnMouseWheel(int32_t delta, int32_t x, int32_t y, uint32_t modifiers) override;
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // ---- the common mode's slots
    int32_t GetSubModeCount() const override { return 4; }
    bool IsBuildMode(int32_t subMode) const override { return subMode == 0 || subMode == 3; }
    bool IsPaintMode(int32_t subMode) const override { return subMode == 1; }
    bool SetSubMode(int32_t subMode, bool force) override;
    void ReadEditorConfig() override;
    void ReplaceModel(cEditorModel* model) override;
    int32_t CheckModel() override;
    bool CanMirror() const override;
    bool IsPartAvailable(uint64_t itemId) const override;
    // The creature's main skin is built while the live baked set holds its skin result.
    bool HasLiveMainSkin() const override;
    void ResetBudget() override;
    void SaveCreature(bool share, int32_t afterSave) override;
    void ShareCreature() override {}
    void Undo(bool sendMessage, bool keepRedo) override;
    void Redo() override;
    void UpdatePartBudget(cEditorRigblock* part, int32_t kind) override;
    bool CreatePart(cEditorRigblock*& out, const Zo::ResourceKey& itemKey, float x, float y, bool assembly) override;
    bool SwitchCreature(int32_t modelType, uint32_t instance, uint32_t type, uint32_t group) override;
    void StoreValidity() override;
    cEditorPickRecord PickPart(float x, float y, bool handlesOff) override;
    void ChooseTool(int32_t event, uint32_t flags, const float point[3], const cEditorPickRecord& hit, bool option,
                    cEditorPartHandle* handle) override;
    void MakeCreatureRecord() override;
    void MakeCreatureRecordFromInfo() override;
    void RefreshCreatureRecord() override;
    cEditorCreationRecord* NewCreationRecord() override { return new cGameCreationRecord; }
    bool LoadStartModel() override;
    void BuildPalettes() override;
    // The palette budget puts the part budget's ownership rule in front of its item check.
    cEditorBudget* MakePaletteBudget() override;
    void ReleasePalettes() override;
    // Each palette view is the first panel of the palette tabs of its slot's book (the build
    // palette's tabs on the screen's window 0xF006F308, the paint palette's on 0xF006F309),
    // built with the view and gone with it.
    cPalettePanel* MakePaletteView(int32_t slot, cEditorPaletteModel* palette, IUIWindow* window,
                                   cPalettePanelContext* context) override;
    void OnPaletteViewsReleased() override;
    // The sub-mode's palette tabs shown (the other palette's hidden, with its tab row); with
    // panels, also both palette windows and only the selected panel of the sub-mode's tabs.
    void ShowPaletteTabsOfSubMode(bool panels);
    void EnterSubMode(int32_t previous) override;

    // ---- the front end's editor services
    IEditorEffectPlayer* GetEditorEffectPlayer() override { return nullptr; }
    void SetupEditorComponent(IEditorComponent* component, uint64_t creatureKey) override;
    void OpenEditingTarget(IEditingTarget* target) override;

    // ---- the part budget's owner
    bool RefusesCategory(bool flairPanel, uint64_t templateId) override;

    // ---- the game's side, read by the commands, the screens and the tests
    // The game's editor mode in an edit (between a successful Enter and its Exit); null
    // outside an edit. The one record of the active mode: the screens and the palette items
    // reach the mode through it.
    static cAppModeEditor* Editing();
    cGameCreatureInfo* GetGameCreatureInfo() const;
    // The creature information's loot inventory (null without one).
    LootInventory* GetLootInventory() const;
    // The palette item the next CreatePart makes a part for: its template and item (0: any free
    // item of the template) and the flair flag.
    void SetPendingPaletteItem(uint64_t templateId, uint64_t itemId, uint8_t flair)
    {
        mPendingTemplateId = templateId;
        mPendingItemId = itemId;
        mPendingFlair = flair;
    }
    // The loot records of the edited model's parts, in part order.
    std::vector<cLootPartRecord> CollectLootRecords() const;
    const float* GetCurrentStatistics() const { return mCurrentStats; }
    const float* GetStatisticChanges() const { return mStatChanges; }
    const float* GetPreviewStatistics() const { return mPreviewStats; }
    // The creature's weapon damage with its loot (low, high), of the current and the preview
    // statistics; 0 without a class record.
    const float* GetCurrentWeaponDamage() const { return mCurrentWeaponDamage; }
    const float* GetPreviewWeaponDamage() const { return mPreviewWeaponDamage; }
    // The attribute record of the current statistics (null without a class record).
    const cAttributeData* GetStatisticsRecord() const { return mpClassStatistics.get(); }
    // The preview statistics of the newest undo step's loot with the new item added and the
    // replaced one (0: none) left out.
    void PreviewStatistics(uint64_t newItem, uint64_t replacedItem);
    const std::bitset<kStatCount>& GetChangedStatistics() const { return mChangedStats; }
    uint8_t IsLootChanged() const { return mbLootChanged; }
    void SetLootChanged(bool on) { mbLootChanged = on ? 1 : 0; }
    bool GetEditorSwitch() const { return mbEditorSwitch; }
    LootSlotPanel* GetPartsSlotPanel() const { return mpPartsSlots; }
    LootSlotPanel* GetFlairSlotPanel() const { return mpFlairSlots; }
    const std::vector<uint64_t>& GetMatchingTemplates() const { return mMatchingTemplates; }
    // The template ids of the parts whose loot item has that template, once per such part.
    void SetMatchingTemplates(uint64_t templateId);
    // The statistics refresh and the slot capacity refresh of a stored validity.
    void RefreshStatistics();
    void RefreshSlotCapacities();
    // The palette models of sub-modes 0 and 3 (null until built).
    LootPaletteModel* GetPartsPalette() const { return mpFirstPaletteModel; }
    LootPaletteModel* GetFlairPalette() const { return mpSecondPaletteModel; }
    // The palette tabs of the build (0) and the paint (1) palette; null for another index and
    // while that palette has no view.
    cPaletteTabs* GetPaletteTabs(int32_t index) const
    {
        return index == 0 || index == 1 ? mpPaletteTabs[index] : nullptr;
    }
    size_t GetNewItemCount() const { return mNewItems.size(); }
    // Where the new items seen are reported: (item id, flags) pairs and an operator text.
    using NewItemsReporter = bool (*)(const std::vector<std::pair<uint64_t, uint64_t>>& items, const std::string& op);
    static void SetNewItemsReporter(NewItemsReporter reporter);
    static NewItemsReporter GetNewItemsReporter();
    // Switches the build stage of the editor render pipeline; false without the pipeline.
    using BuildStageSwitch = bool (*)(bool on);
    static void SetBuildStageSwitch(BuildStageSwitch change);
    // The web view's input, offered first (null: none; not owned).
    static void SetWebInput(IInputConsumer* input);
    // Where the screens the game's editor shows come from (null: the common screen serves).
    // The game's editor screen (the stats screen) is made by the factory when the mode sets up
    // its user interface on Enter, and given back to the release at Exit; its element look-up
    // answers the screen's windows by id. Without a factory the common screen serves.
    struct cScreenHooks
    {
        void* (*mCreate)(cAppModeEditor& mode) = nullptr;
        void (*mRelease)(void* screen) = nullptr;
        IUIWindow* (*mElement)(void* screen, uint32_t elementId) = nullptr;
        // The screen's frame, after the mode's own and before the game's (milliseconds of the
        // frame): its update, the stat bars and the parts' highlight values.
        void (*mFrame)(void* screen, cAppModeEditor& mode, uint32_t elapsedMs) = nullptr;
        // The statistics refresh is done: the screen shows the current statistics.
        void (*mStatisticsShown)(void* screen) = nullptr;
        // The slot panels show the newest step's loot: the screen refreshes its slot rows and
        // shows the loot's gear score.
        void (*mLootShown)(void* screen, float gearScore) = nullptr;
        // The screen goes to the UI state given and applies it (259: the request to leave the
        // editor); the selected flag of the screen's window of the state id is switched (with
        // both, its second flag too).
        void (*mResetUIState)(void* screen, uint32_t state) = nullptr;
        void (*mSetUIState)(void* screen, uint32_t stateId, bool on, bool both) = nullptr;
    };
    static void SetScreenHooks(const cScreenHooks& hooks);
    void* GetGameScreen() const { return mpGameScreen; }
    // Makes the game's stats screen, the editor's screen.
    bool CreateEditorUI() override;
    // Edit settings of the Flair build mode switch the screen's Flair state on.
    void ApplyEditSettings(const cEditSettingsRecord* settings) override;
    static constexpr uint32_t kScreenStateFlair = 0x0AA07250u;
    // What the mode's graphics reach outside the editor: the draw callbacks' registration with
    // the editor pipeline (false: no such pipeline) and the backdrop level's load into the game
    // simulator with its ambience (false: no simulator takes it); what these started for the
    // editor goes at the mode's shutdown (mReleaseGraphics).
    struct cGraphicsHooks
    {
        bool (*mRegisterDrawCallbacks)(IEditorDrawTarget* target, bool hasCreatureInformation,
                                       uint32_t modelType) = nullptr;
        bool (*mLoadBackdropLevel)(const std::string& levelName) = nullptr;
        void (*mReleaseGraphics)() = nullptr;
    };
    static void SetGraphicsHooks(const cGraphicsHooks& hooks);
    // The save services every game editor mode made from now on starts with (null: none; not
    // owned, outlives the modes).
    static void SetProgramSaveServices(IEditorSaveServices* services);
    void SetupGraphics() override;
    // The common wheel step, then a refresh of the live baked set when the part changed.
    bool OnMouseWheelPart(cEditorRigblock* part, cEditorPartHandle* handle, int32_t delta) override;
    // The frame's last step is the game client's idle check; the mode manager's frame has no
    // use for its answer.
    void Update(float gameSeconds, float realSeconds) override;
    // A creature whose data carries a thumbnail camera gets its thumbnail rendered by a
    // thumbnail job (into the render texture of the instance) on the program's thumbnail
    // renderer, over the graphics system; any other the common way. False when nothing took
    // the request.
    bool RequestThumbnail(cEditorModel* model, int32_t size, uint32_t settings, uint32_t doneMessage,
                          uint32_t texture) override;
    // The animation the creature's data names (the creature asset override's when one is set,
    // else the creature asset's) played on the edited model's preview instance; nothing when
    // the data names none or the preview world holds no such instance.
    void PlayCreatureAnimation() override;
    // Stands in for the creature asset wherever the mode reads it while set (null: none).
    void SetCreatureAssetOverride(OV::cAsset* asset) { mpCreatureAssetOverride = asset; }
    OV::cAsset* GetCreatureAssetOverride() const { return mpCreatureAssetOverride; }
    // The mode's own perspective viewer, made by SetupGraphics and destroyed by Exit (null
    // outside an edit); the model passes draw through it.
    cViewer* GetViewer() const { return mpViewer.get(); }
    IViewer* GetMainViewer() const override;
    // The backdrop level the last SetupGraphics asked for (empty before).
    const std::string& GetBackdropLevel() const { return mBackdropLevel; }
    bool IsAsymmetricPress() const { return mbAsymmetricPress != 0; }
    void SetChangedStatistics(const std::bitset<kStatCount>& changed) { mChangedStats = changed; }

    // ---- the editor pipeline's draw target
    void RenderCreatureAnim(uint32_t a, int32_t b, IViewer* const* viewers, FrameStatistics* statistics) override;
    void SetSkinModelColors() override {}
    const void* GetShadowData() override { return &mShadowData; }

protected:
    ~cAppModeEditor() override;

    // The listeners offered input before the common mode (null: skipped).
    virtual IInputConsumer* GetWebInput();
    virtual IInputConsumer* GetFlashInput();
    virtual IInputConsumer* GetTriggerInput();
    // The game menu's toggle; false without a game UI.
    virtual bool ToggleGameMenu();
    // The game client's idle stopwatch and away-from-keyboard period.
    virtual void RestartIdleStopwatch();
    // The game client's guarded idle check (0 without a game client).
    virtual int32_t CheckIdleTimeout();
    virtual void EndAwayPeriod();
    // The game client's activity code and the activity timer of the game UI.
    virtual int32_t GetActivityCode();
    virtual void SetActivityCode(int32_t code);
    // The game client's part budget for a creature.
    virtual int32_t GetClientPartBudget();
    // Switches the build stage of the editor render pipeline; false without the pipeline.
    virtual bool SwitchBuildStage(bool on);
    // The common mode's part creation, kept apart so that a made part can be scripted.
    virtual bool CreateCommonPart(cEditorRigblock*& out, const Zo::ResourceKey& itemKey, float x, float y, bool assembly)
    {
        return cAppModeEditorBase::CreatePart(out, itemKey, x, y, assembly);
    }
    // The base's Enter, kept apart so that its failure can be seen.
    virtual bool EnterCommon() { return cAppModeEditorBase::Enter(); }
    // The common mode's snapshot of the model, and a model read from one; the game keeps the
    // loot records of the model's parts beside it.
    virtual cEditorModelSnapshot* WriteCommonSnapshot(cEditorModel& model)
    {
        return cAppModeEditorBase::WriteModelSnapshot(model);
    }
    virtual cEditorModel* ReadCommonSnapshot(const cEditorModelSnapshot& snapshot)
    {
        return cAppModeEditorBase::ReadModelSnapshot(snapshot);
    }
    // The common mode's handling of a message, after the game's own step.
    virtual bool HandleCommonMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
    {
        return cAppModeEditorBase::HandleMessage(messageId, message);
    }
    // The cost the editor's part-cost callback gives an item (0 without the callback).
    virtual int32_t GetItemCost(uint64_t itemId);

    // The edited creature's data and an item asset's data; false while there is no reader.
    virtual bool ReadCreatureData(cEditorCreatureData& out) const;
    // The creature data of a given creature asset; false without one or its records.
    virtual bool ReadCreatureDataOf(OV::cAsset* asset, cEditorCreatureData& out) const;
    virtual bool ReadItemAssetData(const cLootItem& item, cLootItemAssetData& out) const;
    // The signed-in player's persona id (0 without the online platform).
    virtual uint64_t GetPersonaId() const;
    // The player's loot inventory (the game client's; null without one): the owner of a
    // creature information the mode makes itself.
    virtual ILootInventory* GetPlayerLootInventory() const;
    // The model key the content-sharing cache holds for the shared-asset id the creature
    // information's asset records; false without one or when the cache does not know it.
    virtual bool FindSharedModelKey(Zo::ResourceKey& key) const;
    // Loads the shared model of the key in place of the edited one: the loot parts come off
    // first, the model keeps its key, name and description, and the step is stored and pushed.
    void ReloadCreatureModel(const Zo::ResourceKey& key);
    // The class record the edited creature's statistics start from (null: none; they then
    // start at zero) and the level they are shown at (the account's level in the game
    // client's catalogs; 0 before it is known).
    virtual OV::cAsset* FindCreatureClassRecord() const;
    virtual int32_t GetStatisticsLevel() const;
    // Loads the creature's class statistics into the current and the preview statistics.
    void LoadCreatureStatistics();
    // The statistics of the loot items of the keys: the class values with the loot's bonuses
    // added and the creature's weapon damage with its loot (the class's own damage scaled by a
    // weapon part, plus the loot's damage bonuses); the sums alone and no weapon damage
    // without a class record.
    void ComputeStatistics(const std::vector<uint64_t>& keys, float (&out)[kStatCount], float (&weaponDamage)[2]);
    // How the loot statistics describe an item's template and the weapon damage multiplier an
    // item gives (null: the loot rules').
    virtual LootInfoBuilder GetLootInfoBuilder() const { return nullptr; }
    virtual LootMultiplierRule GetLootMultiplierRule() const { return nullptr; }
    // The highlighted slot items of the flair or the parts slot panel.
    virtual void GetHighlightedItems(bool flair, std::vector<uint64_t>& out) const;
    // The palette item hovered and one item fitted or freed.
    void OnPaletteItemHovered(uint64_t templateId, uint64_t itemId, bool flair);
    void OnItemCreatureChanged(const cLootItem& item);
    // A part added or twinned: the live baked set, when there is one, is refreshed from the
    // model's colour.
    void RefreshLiveBakeSet();
    // Whether the parts palette may offer the item to the edited creature.
    bool OffersPart(const cLootItem& item) const;
    // The editor model's steps of the grasper, foot and weapon tools (the mode's own over the
    // model's part operations; null: those tools are not made and the common tools serve) and
    // the pointer ray they follow.
    virtual ILimbToolSteps* GetLimbToolSteps();
    EditorPointerRay GetToolPointerRay();
    // The part's type ("foot", "grasper", "weapon" by their FNV-1 ids; 0 while not known) and
    // whether the creature's data lists the part as one the player may edit.
    virtual uint32_t GetPartKind(const cEditorRigblock* part) const;
    virtual bool IsEditableCreaturePart(const cEditorRigblock* part, const cEditorCreatureData& data) const;
    // Records a dropped loot item in the highlighted slot of its panel.
    virtual void PlaceInHighlightedSlot(bool flair, const cLootItem& item);
    // Takes one loot part of the category off the creature, with its limb record (null: none).
    virtual void TakeOffLootPart(cEditorRigblock* part, uint32_t categoryId, const Zo::ResourceKey* limbRecord);
    // The default weapon part (from the limb record, else the old part's linked block) where
    // the old weapon stands, under its parent.
    void PutDefaultWeaponPart(cEditorRigblock* old, const Zo::ResourceKey* limbRecord);
    // The game screen's element of the id (null: none, until the game's screens exist) and how
    // many flair slots the player has (the game client's slot data; all of the layout's here).
    IUIWindow* GetScreenElement(uint32_t elementId) const override;
    virtual uint32_t GetFlairSlotCount() const { return 0xFFFFFFFFu; }
    // Makes the two slot panels of the creature's layouts.
    void MakeSlotPanels();
    // The (slot id, capacity) pairs an item's base or modifier asset contributes; false when the
    // asset is not in the catalog.
    virtual bool ReadSlotContributions(uint32_t assetId, std::vector<std::pair<uint32_t, uint32_t>>& out) const;
    // How palette models read their parts' data (null: the loot part records).
    virtual LootPartReader GetLootPartReader() const { return nullptr; }
    // Reports the new items seen; false when the report could not go out.
    virtual bool SendNewItemsSeen(const std::vector<std::pair<uint64_t, uint64_t>>& items);
    // Makes and fills one of the two loot palettes; null when its definition does not load.
    LootPaletteModel* MakeLootPalette(const Zo::ResourceKey& definition, const Zo::ResourceKey& slotKey, bool flair,
                                      LootInventory* inventory, uint32_t modelType);

    cEditorModelSnapshot* WriteModelSnapshot(cEditorModel& model) final;
    cEditorModel* ReadModelSnapshot(const cEditorModelSnapshot& snapshot) final;

    // The game screen's share of a statistics refresh and of a loot panel refresh.
    void ShowStatisticsOnScreen();
    // The game screen's UI state: back to the given one, or one switched (nothing without the
    // screen).
    void ResetScreenState(uint32_t state);
    void SetScreenState(uint32_t stateId, bool on, bool both);
    void ShowLootOnScreen(float gearScore);
    // The game's fields of a creation record just made (null: none).
    void CompleteCreationRecord(bool fromInformation);
    // The loot records of the snapshot at the index (empty when it holds none).
    std::vector<cLootPartRecord> SnapshotLootRecords(size_t index) const;
    void CopyConfigSwitches();
    // The per-unit fit and free of an undo or redo from the current snapshot to the target one.
    void ApplyLootDifference(size_t current, size_t target);
    // Takes the loot of the shown category off the creature (message 0x0A4422D5).
    void TakeOffShownLoot();
    // The loot drop step of a mouse release.
    void RecordLootDrop();
    // One input event for the listeners, in their order; answers whether one consumed it.
    bool OfferToListeners(const cInputEvent& event, bool stopWhenConsumed);
    // The input the editor did not use goes to the mode's camera (the editor camera orbits,
    // pans and zooms with it); a press the camera took keeps its moves and its release.
    bool ToCamera(const cInputEvent& event);

    cPaletteTabs* mpPaletteTabs[2] = {}; // counted; the build and the paint palette's
    LootPaletteModel* mpFirstPaletteModel = nullptr;  // counted
    LootPaletteModel* mpSecondPaletteModel = nullptr; // counted
    struct cNewItem
    {
        uint64_t mItemId = 0;
        uint32_t mFlags = 0;
        uint32_t mWord2 = 0;
    };
    std::vector<cNewItem> mNewItems;
    void* mpGameScreen = nullptr;
    bool mbEditorSwitch = false;
    float mCurrentStats[kStatCount] = {};
    float mPreviewStats[kStatCount] = {};
    float mCurrentWeaponDamage[2] = {};
    float mPreviewWeaponDamage[2] = {};
    std::bitset<kStatCount> mChangedStats;
    float mBaseStats[kStatCount] = {};
    float mStatChanges[kStatCount] = {};
    LootSlotPanel* mpPartsSlots = nullptr;
    LootSlotPanel* mpFlairSlots = nullptr;
    std::vector<uint64_t> mMatchingTemplates;
    uint8_t mbLootChanged = 0;
    OV::cAsset* mpCreatureAsset = nullptr;
    OV::cAsset* mpCreatureAssetOverride = nullptr;
    uint32_t mCreatureWord = 0;
    cPaintEffectCommand* mpPaintEffect = nullptr; // the cheat manager's reference holds it
    uint64_t mPendingTemplateId = 0;
    uint64_t mPendingItemId = 0;
    uint8_t mPendingFlair = 0;
    bool mbHasLastMove = false;
    uint32_t mCameraButtons = 0; // the state bits of the mouse buttons held
    bool mbCameraDrag = false;   // the camera took the press of the buttons held
    int32_t mLastMoveX = 0;
    int32_t mLastMoveY = 0;
    Registration mGameRegistration;
    bool mbAbsentStatsLogged = false;
    // The creature's class statistics, the record the loot sums are added to (null: none).
    std::shared_ptr<cAttributeData> mpClassStatistics;
    uint32_t mShadowData = 0;
    std::string mBackdropLevel;
    bool mbPipelineAbsentLogged = false;
    bool mbBackdropAbsentLogged = false;
    // The grasper, foot and weapon tools' steps over the model (made with the first of them).
    std::unique_ptr<cGameLimbToolSteps> mpLimbSteps;
    void MakeViewer();
    void DestroyViewer();
    std::unique_ptr<cViewer> mpViewer;
};
