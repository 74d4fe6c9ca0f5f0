#pragma once
// cAppModeEditorBase: the common editor application mode, the owner of the editing of one model
// while the mode manager has the editor active. It is never registered by itself: the game's
// editor mode derives from it. The base holds what is the same for every model type: the edited
// model, the creature information of the edit and the creation save record handed back at its
// end, the configuration read from the model type's editor list, the limits, the undo history
// and the editor's console commands. The operations that input, saving and the sub-modes bring
// are virtual extension points that do nothing here until those parts exist.
//
// One object, one plain (not atomic) reference count shared by every interface; the count
// starts at 0 and the Release that brings it to 0 deletes the object. Main thread only.

#include "app/shell/GameAppMode.h"
#include "editor/mode/EditorCreatureInfo.h"
#include "editor/mode/EditorPickRecord.h"
#include "editor/mode/EditorToolRequest.h"
#include "editor/mode/EditorModeInterfaces.h"
#include "editor/mode/EditorGifCapture.h"
#include "editor/mode/IEditorSaveServices.h"
#include "editor/mode/PaintTemplate.h"
#include "editor/ui/EditorNameDetokenizer.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AppModeManager;
class cEditorModel;
class cEditorPaletteModel;
class cEditorModelObserver;
class cEditorCamera;
class cEditorPartHandle;
class cEditorRigblock;
class cEditorTool;
struct RigblockPaint;
class cPartBudget;
class IEditorModelWorld;
class IPartSkins;
class cEditorToolOperations;
class IUIWindow;
class IUIWindowManager;
class cPalettePanel;
class cPalettePanelContext;
class cPaletteItemRecord;
class cColourPickedMessage;
class cEditorBudget;
class cEditorNameBox;
class cEditorCounterDisplay;
class cBudgetMeterPanel;
class cMessageRollover;
class cSellBackRollover;
class cSellBackRolloverB;
class cModelNamingSource;
class IEditorPrompts;
struct cZCorpPartMeasure;
class cPropertyList;
class cSpinePhysicsWorld;
class cTexture;
class cPaintScheme;
class IDatabase;
class IEditorSaveServices;
struct EditorThumbnailRequest;
class IEditorGraphics;
class IViewer;
class IEditorPreviewWorld;
class cPreviewModelHolder;
class IEditorHeldInteraction;
class ICursorManager;

namespace OV {
class MessageBasicRC;
}
namespace LineScript {
class Command;
}

// A snapshot of the edited model as the undo history keeps it (counted).
class cEditorModelSnapshot
{
public:
    int32_t AddRef() { return ++mRefCount; }
    int32_t Release()
    {
        const int32_t left = --mRefCount;
        if (left == 0)
            delete this;
        return left;
    }
    virtual ~cEditorModelSnapshot() = default;
    // The snapshot that holds the model itself: a mode that wraps the common snapshot with
    // records of its own answers the wrapped one, so the writers of the stored records find
    // the model whichever mode made the snapshot.
    virtual const cEditorModelSnapshot& GetModelSnapshot() const { return *this; }

private:
    int32_t mRefCount = 0;
};

// The edit settings stored with every undo step.
struct cEditSettingsRecord
{
    virtual ~cEditSettingsRecord() = default;
    int32_t AddRef() { return ++mRefCount; }
    int32_t Release()
    {
        const int32_t left = --mRefCount;
        if (left == 0)
            delete this;
        return left;
    }
    int32_t mBudget = 0;
    int32_t mViewKind = 0;
    uint8_t mbSavedOnce = 0;
    uint8_t mbModified = 0;
    // The paint template item a step dropped on the model, and the id of the template made from
    // it (0: the step dropped none).
    Zo::ResourceKey mDroppedTemplate;
    uint32_t mPaintTemplateId = 0;

private:
    int32_t mRefCount = 0;
};

// The share of a spine part's wheel change that a neighbour at the distance gets: 1 - 0.7 d / r
// inside the part's radius, 0.3 r / d beyond it, 0.4 of that when the change runs against the
// size order of the two, and never more than the cap.
float EditorWheelShare(float distance, float radius, bool growing, bool largerThanNeighbour, float cap);

// How far a model whose bounds reach from ground to top must rise to stand at the minimum ground
// height (not above 0: no minimum); 0 when it stands high enough or the height limit would be
// reached.
float GroundRaise(float ground, float top, float minimumGround, float heightLimit);

// Where the camera's view (from the eye along forward) meets the plane through the position
// that faces the camera; false when the position lies behind the camera or there is no view.
bool PriceTextAnchor(const float eye[3], const float forward[3], const float position[3], float out[3]);

class cAppModeEditorBase : public IGameAppMode,
                           public ICastObject,
                           public IEditorRenderHook,
                           public IEditorConditionSource,
                           public IEditorModelNaming,
                           public Zo::Messaging::IHandler,
                           public IEditorCalloutListener
{
public:
    static constexpr uint32_t kBaseModelTypeId = 0x465C50BAu;
    static constexpr uint32_t kConfigurationGroup = 0x40600100u;
    static constexpr uint32_t kMsgSetAppMode = 0x00E11332u;
    static constexpr uint32_t kMsgEditSettingsChanged = 0x05090434u;
    // The renders and bakes a save waits for.
    static constexpr uint32_t kMsgThumbnail256Done = 0x01C94703u;
    static constexpr uint32_t kMsgThumbnail128Done = 0x01C94708u;
    static constexpr uint32_t kMsgGifFrameDone = 0x062628F0u;
    static constexpr uint32_t kMsgBakeTexturesToFolder = 0x03FC3F13u;
    // App bool: the editor limits are off.
    static constexpr uint32_t kAppLimitsOff = 0x0677D3EAu;
    static constexpr uint32_t kKeyShift = 0x10;
    // The plain cursor, whose fade a part gesture leaves behind.
    static constexpr uint32_t kCursorDefault = 0x1002u;
    static constexpr uint32_t kAppEditorSetting = 11;
    // The editor statistics record in the App's cache database.
    static constexpr uint32_t kStatisticsDatabase = 0x011AC19Cu;
    static constexpr uint32_t kStatisticsInstance = 2;
    static constexpr uint32_t kStatisticsTypeGroup = 0x02C23DF7u;
    // Finish words.
    enum FinishWord : int32_t
    {
        kFinishAnimationPending,
        kFinishEffect,
        kFinishSavePending,
        kFinishRequested,
    };
    // The 27 messages of an active edit, in registration order.
    static const uint32_t kEditMessageIds[27];
    // The messages the mode hears for its whole life.
    static const uint32_t kLifeMessageIds[4];
    // The console commands, in registration order.
    static const char* const kCommandNames[5];
    // Their removal order at shutdown.
    static const char* const kCommandRemovalOrder[5];

    cAppModeEditorBase();
    cAppModeEditorBase(const cAppModeEditorBase&) = delete;
    cAppModeEditorBase& operator=(const cAppModeEditorBase&) = delete;

    // ---- reference count and cast (shared by every interface)
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    int32_t GetRefCount() const { return mRefCount; }
    void* Cast(uint32_t typeId) override;

    // ---- the mode manager's operations
    // Startup: answers true.
    bool Initialize() override { return true; }
    // The one-time set-up with the mode manager.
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
    void Update(float gameSeconds, float realSeconds) override;

    // ---- the other interfaces
    void RenderPass(int32_t kind, IViewer* const* viewers) override;
    bool EvaluateCondition(uint32_t conditionId) override;
    void SetModelName(const char16_t* name) override;
    const char16_t* GetModelName() override;
    void SetModelDescription(const char16_t* description) override;
    const char16_t* GetModelDescription() override;
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    bool OnCalloutShown(bool shown) override;

    // ---- the editor's own operations
    cEditorModel* GetModel() const { return mpModel; }
    uint32_t GetModelTypeId() const { return mModelTypeId; }
    virtual void ResetUsageFlags();
    // Registers the render hook for the mode's render layers, switches the model worlds and
    // starts the effect world (AppModeEditorGraphics.cpp); StopGraphics undoes it at Exit.
    virtual void SetupGraphics();
    void StopGraphics();
    // The graphics neighbours (not counted; null: the program's renderer).
    void SetGraphics(IEditorGraphics* graphics) { mpGraphics = graphics; }
    // The viewer the model passes draw through (the mode manager's viewer); null: none.
    virtual IViewer* GetMainViewer() const;
    // The model-highlight value published as shader data 547 by the model passes.
    float GetHighlightValue() const { return mHighlightValue; }
    void SetNoRender(bool on) { mbNoRender = on ? 1 : 0; }
    // The renderer's call for a registered layer: keeps the frame's flags for the pass's draws.
    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics) override;
    // The paint palette's preview byte (render layer 18 draws the preview while it is set).
    void SetPalettePreview(bool on) { mbPalettePreview = on ? 1 : 0; }
    // Makes and loads the build palette (editor key 0xF5CBE065) and the paint palette (editor
    // key 0x7A926123) that are missing; each loaded one is logged with its pages and items and
    // gets its palette view on the editor screen's window (0xF006F308 for the build palette,
    // 0xF006F309 for the paint palette) when the screen has it.
    virtual void BuildPalettes();
    // Shuts down and releases both palette views, then releases both palettes and their items.
    virtual void ReleasePalettes();
    // The palette view of a loaded palette on its screen window (slot 0: the build palette, 1:
    // the paint palette), initialised with the context and referenced once; null when none is
    // made. The base makes a palette panel on the window itself.
    virtual cPalettePanel* MakePaletteView(int32_t slot, cEditorPaletteModel* palette, IUIWindow* window,
                                           cPalettePanelContext* context);
    // Called once the palette views have let their screen windows go; a mode that keeps more of
    // the palettes' windows lets them go here.
    virtual void OnPaletteViewsReleased() {}
    // The name panel on the editor screen's window 0x272EB68E, made by InitializeUI (null without
    // the window); it shows and edits the model's name and description through the naming
    // operations.
    cEditorNameBox* GetNamePanel() const { return mpNamePanel; }
    // Shuts the name panel down and lets it go (before the editor screen goes).
    void ReleaseNamePanel();
    // The status panel (the counters of the part budget) and the message panel (the meter of the
    // part budget's use), made by CreateEditorHelpers; null before.
    cEditorCounterDisplay* GetStatusPanel() const { return mpStatusPanel; }
    cBudgetMeterPanel* GetMessagePanel() const { return mpMessagePanel; }
    // The message rollover and the two sell-back rollovers, made (loaded and hidden) by
    // CreateRollovers; null before.
    cMessageRollover* GetMessageRollover() const { return mpMessageRollover; }
    cSellBackRollover* GetSellBackRollover() const { return mpSellBackRollover; }
    cSellBackRolloverB* GetSellBackRolloverB() const { return mpSellBackRolloverB; }
    // Shuts the status and message panels down and lets them and the rollovers go.
    void ReleaseEditorHelpers();
    // The frame's pass of the panels: the message panel shows the largest use of the limits
    // (UpdateLimits) and both count on by ms milliseconds.
    void UpdateEditorHelpers(float ms);
    // The editor budget the palettes' context carries (null until the palettes are built): six
    // counters, each with the count, limit and link of the part budget's counter of its index.
    cEditorBudget* GetPaletteBudget() const { return mpPaletteBudget; }
    // Makes the palette budget (not yet referenced); a game's mode puts its own rules in front
    // of the editor budget's item check.
    virtual cEditorBudget* MakePaletteBudget();
    // Brings the palette budget's counters in line with the part budget's.
    void SyncPaletteBudget();
    // Counter i of the palette budget in line with the part budget's (on its change notice).
    void SyncPaletteCounter(uint32_t i);
    // The palette views (null until a palette is shown on a screen window).
    cPalettePanel* GetBuildPaletteView() const { return mpBuildPaletteView; }
    cPalettePanel* GetPaintPaletteView() const { return mpPaintPaletteView; }
    // The editor screen's window of the id (null without a screen or without the window).
    virtual IUIWindow* GetScreenElement(uint32_t elementId) const { return (void)elementId, nullptr; }
    // Makes the editor screen when it is missing; false when the mode has none.
    virtual bool CreateEditorUI() { return false; }
    // The palette views let their screen windows go (before the screen goes).
    void ReleasePaletteViews();
    // Ticks each palette view while its screen window is absent or shown.
    void UpdatePaletteViews(float elapsed);
    // The build palette in sub-mode 0, the paint palette in sub-mode 1, null otherwise.
    cEditorPaletteModel* GetBuildPaletteModel() const { return mpBuildPaletteModel; }
    cEditorPaletteModel* GetPaintPaletteModel() const { return mpPaintPaletteModel; }
    virtual int32_t GetSubModeCount() const { return 3; }
    virtual bool IsBuildMode(int32_t subMode) const { return subMode == 0; }
    virtual bool IsPaintMode(int32_t subMode) const { return subMode == 1; }
    virtual bool LoadStartModel() { return false; }
    // Adopts a loaded model (one reference taken) and clears the history; true when the
    // model's type was changed to the accepted one.
    virtual bool SetModel(cEditorModel* model);
    // Replaces the edited model without touching the history (null: an empty model).
    virtual void ReplaceModel(cEditorModel* model);
    virtual void Undo(bool sendMessage, bool keepRedo);
    virtual void Redo();
    virtual bool SetSubMode(int32_t subMode, bool force);
    virtual void ReadEditorConfig();
    virtual void SetupCameraControls();
    // The camera that was active before the edit selected its own comes back at the edit's end
    // (while the edit's camera is still the active one).
    void RestoreCameraBeforeEdit();
    virtual void CreateRollovers();
    virtual void CreateEditorHelpers();
    virtual void SetupSceneEffects();
    virtual void RegisterCheats();
    virtual void InitializeUI();
    virtual void ApplyEditSettings(const cEditSettingsRecord* settings);
    virtual void MakeCreatureRecord();
    virtual void MakeCreatureRecordFromInfo();
    // A new creation save record (count 0) for the two makers above to fill.
    virtual cEditorCreationRecord* NewCreationRecord() { return new cEditorCreationRecord; }
    // What both makers do: a new record from the creature information and the model, named by
    // the information's fixed name (fromInformation) or the model's own.
    void MakeCreationRecord(bool fromInformation);
    virtual bool SwitchCreature(int32_t modelType, uint32_t instance, uint32_t type, uint32_t group);
    virtual void ResetBudget();
    // Charges counter 0 with the cost of every part of the edited model (only the palette's
    // parts with available-parts-only), no lower than the configured floor.
    void DeductPartCosts();

    // The slots that the editor's input, frame, sub-modes and saving fill; empty until they
    // exist (the game's mode overrides them).
    virtual void LoadBackdrop(int32_t index) { (void)index; }
    virtual void ReleaseBackdrop() {}
    virtual void OpenScratchDatabase() {}
    IEditorRenderHook* GetRenderHook() { return this; }
    // ---- saving, export and the time-lapse (AppModeEditorSave.cpp)
    // Kind 0 saves under the key and starts the save sequence; kind 1 exports the exchange
    // files; kind 2 the paint-mode export.
    virtual void Save(const Zo::ResourceKey& key, int32_t kind);
    // Saves under a fresh key (share: the stored creation is replaced once the new one is
    // written), or, for share without changes, only rewrites the stored metadata.
    virtual void SaveCreature(bool share, int32_t afterSave);
    virtual void ShareCreature();
    static uint32_t GroupForModelType(uint32_t kind);
    virtual bool ExportColladaFile(bool dialogOnly);
    void SetScreenEnabled(bool on);
    // Queues a thumbnail render of the model into the render texture; false when not queued.
    virtual bool RequestThumbnail(cEditorModel* model, int32_t size, uint32_t settings, uint32_t doneMessage,
                                  uint32_t texture);
    void BakeTexturesToFolder();
    void ResetGifCapture();
    void CaptureGifFrame(bool force);
    std::string MakeGifName();
    // Names the edited model with the editor's default name, also in the GIF's name tokens.
    void ResetModelName();
    // A new creation (the screen's new button): the next or a random start model of the
    // configuration, else the empty model, with a fresh history, name and start time.
    void NewModel(bool random);
    const cEditorGifCapture& GetGifCapture() const { return mGifCapture; }
    cPaintScheme* GetPaintScheme() const { return mpPaintScheme; }
    // The save's neighbours (not counted; null: saving stops with a status line).
    void SetSaveServices(IEditorSaveServices* services) { mpSaveServices = services; }
    IEditorSaveServices* GetSaveServices() const { return mpSaveServices; }
    cEditorModel* GetSavedCopy() const { return mpSavedCopy; }
    // The stored model of the key: its model type and, when asked for (four words), its
    // validation under the masks; false when there is no model resource under the key.
    // Writes the edited model as a binary model record under the key into the save database.
    void SaveBinary(const Zo::ResourceKey& key);
    virtual bool ReadModelResource(const Zo::ResourceKey& key, uint32_t& modelType, const uint32_t masks[4],
                                   uint32_t* validation);
    const Zo::ResourceKey& GetLastSavedKey() const { return mLastSavedKey; }
    // A wheel notch (delta 120) over a part or a handle: true when it changed something.
    virtual bool OnMouseWheelPart(cEditorRigblock* part, cEditorPartHandle* handle, int32_t delta);
    // The mode's wheel: over the selected part (fromSelection) or the hover part.
    bool WheelAction(int32_t delta, int32_t x, int32_t y, uint32_t flags, bool fromSelection);
    void BeginWheelGesture(int32_t x, int32_t y, cEditorRigblock* part, cEditorPartHandle* handle);
    // With the asymmetry key held: the part (or its joint) and what hangs below it leave their
    // twins (flag bit 57), and so does the former twin while the model mirrors.
    void BreakSymmetryForWheel(cEditorRigblock* part);
    void EndWheelGesture();
    // A vertebra a tool has placed off the spine joins it at the end nearer to it, one link
    // beyond that end and turned as it is: at the head the old head becomes its child, at the
    // tail it becomes the old tail's child. Answers where it joined, for the log ("before its
    // first vertebra" or "after its last vertebra"), null when it joined none (not a vertebra, on
    // the chain already, or no chain to join).
    const char* JoinSpine(cEditorRigblock* part);
    // The frame's hover: ends a wheel gesture that timed out or was left, then picks under the
    // pointer for the hover part and the picked handle.
    bool UpdateHover(int32_t x, int32_t y, uint32_t flags, float ms);
    bool IsWheelGestureOpen() const { return mbWheelGesture != 0; }
    // A palette item dropped on the model: parts are made at the press position and pressed, so
    // that a placing tool takes them; paint drops are the paint palette's.
    // An item dropped from a palette: kind is the drop's (a paint item dropped on the model, a
    // part dragged out), itemKind the dropped item's own kind.
    virtual bool OnPaletteDrop(const Zo::ResourceKey& itemKey, uint32_t kind, uint32_t itemKind = 0);
    // A whole paint's list (its slot colours and slot paints) applied to the model's three skin
    // slots, one undo step; false without a model or the list.
    bool ApplyWholePaint(const Zo::ResourceKey& paintKey);
    // A paint template item dropped on the model: a template for the model's type made from the
    // item's model, applied to all three skin slots and kept as the current template (B), one
    // undo step whose settings record names the drop; false without a model, or when the item's
    // model cannot be loaded or keeps no skin slots.
    bool ApplyPaintTemplateItem(const Zo::ResourceKey& itemKey);
    // A colour item dropped on the model: its colour set into the current template's slot of the
    // paint palette (the first: the palette keeps no current slot) and given to the model it
    // paints, one undo step; false without a model or the item's colour.
    bool ApplyColourItem(const Zo::ResourceKey& itemKey);
    // The current paint template (B) for the edited model, made from the model's own paint when
    // none was made yet or the last one painted another model; null without a model.
    cPaintTemplate* CurrentPaintTemplate();
    // A template for the edited model's type made from the model an item names (one reference,
    // the caller's); null, with the reason logged, when the model cannot be loaded or keeps no
    // skin slots.
    cPaintTemplate* MakePaintTemplateOf(const Zo::ResourceKey& itemKey);
    // After a drop changed the model's paint: bakes the paint of the live set again once its
    // skin is built (outside the build sub-modes, which rebuild it each frame), unless the set
    // of a save is baking.
    void RefreshLiveBake();
    // The current paint template (B), or null before one is made.
    cPaintTemplate* GetPaintTemplate() const { return mpPaintTemplateB; }
    virtual void LeaveSubMode(int32_t next);
    virtual void EnterSubMode(int32_t previous);
    virtual void UpdateSaveSequence();
    // A save still in its sequence when the edit ends (a quit of the client in the frames of
    // its thumbnails) runs to its end at once: what it waits for is given up (the pending bake,
    // a time-lapse frame, the thumbnails, written without pixels) and its records are written.
    void FinishSaveInProgress();
    // Writes the saved copy, its skin record and its metadata; false (and nothing of it left
    // behind) when a record cannot be written.
    virtual bool SaveToResource();
    virtual void PlayCreatureAnimation() {}
    virtual void FinishSave();
    virtual void RefreshCreatureRecord() { MakeCreatureRecord(); }
    virtual void ScreenCommandA() {}
    virtual void ScreenCommandB() {}
    // Kind 0 charges the part and each part below it to counter 0, kind 2 the subtree's price;
    // other kinds change nothing.
    virtual void UpdatePartBudget(cEditorRigblock* part, int32_t kind);
    // Whether the part with its subtree (and its twin's) fits the budget's counters.
    virtual bool CanAddPart(const cEditorRigblock* part);
    // Without an owner that keeps an inventory every part record counts as unavailable.
    virtual bool IsPartAvailable(uint64_t itemId) const
    {
        (void)itemId;
        return false;
    }

    // ---- the editor screen's requests
    // The screen's way out of an edit: kind 0 saves (share, after-save action value), kind 1
    // hands back the record of the last save, kind 2 the record of the creature information.
    // The screen is disabled while the edit finishes, which it does on the first frame that has
    // nothing left to wait for. A request while another is under way is ignored.
    void RequestSave(int32_t kind, int32_t value, bool share);
    // A cursor left faded by a part gesture comes back to the plain cursor.
    void ResetCursorAnimation();

    void CaptureEditSettings(cEditSettingsRecord* settings) const;
    void SendEditSettingsChanged();
    // Finishes the edit once the finish request stands alone.
    void CompleteEdit();
    void FinishEdit(cEditorCreationRecord* record);
    Zo::ResourceKey PickRandomBackdropKey();
    Zo::ResourceKey PickNextBackdropKey();
    bool IsGameEdit() const;
    void ToggleBackground();

    // ---- edit core steps (AppModeEditorCoreSteps.cpp)
    // Holds the two ambience effects and plays again those the sub-mode calls for: the paint
    // ambience while the paint palette is shown, the build ambience in a build sub-mode.
    void PlaySubModeAmbience(int32_t subMode);
    static constexpr uint32_t kEffectBuildAmbience = 0x03F1EAF1u;
    static constexpr uint32_t kEffectPaintAmbience = 0x03F1EAF3u;
    // Keeps the model name text and hands it to the name panel when there is one.
    void SetModelNameText(const std::u16string& text);
    const std::u16string& GetModelNameText() const { return mModelNameText; }
    // The masks a model must pass to be loaded into the editor.
    void LoadMasks(uint32_t out[4]) const;
    // The two counters of a face-group record of a mesh.
    using FaceGroupCounts = EditorFaceGroupCounts;
    // The larger of 0.001 times the sum of the second counters and 0.0002 times the sum of the
    // first ones, over every face group of every list.
    static float GeometryComplexityScore(const std::vector<std::vector<FaceGroupCounts>>& meshes);
    // The first-use callout of categories 0 and 1, on their first entry only.
    void ShowFirstUseCallout();
    // Every part's handles and display state brought up to date (after a model is adopted).
    void RefreshAllParts(cEditorModel* model);
    // Render layers of the pictures of a creation: the baked saved copy and the live baked
    // model, the model, its parts and skin, and the handles and unbaked parts left out.
    static constexpr uint32_t kLayerBakedSaved = 0x509991E7u;
    static constexpr uint32_t kLayerBakedLive = 0x509991E6u;
    static constexpr uint32_t kLayerModel = 0x9138FD8Du;
    static constexpr uint32_t kLayerParts = 0x04FE3913u;
    static constexpr uint32_t kLayerSkin = 0x0FEB8DF2u;
    static constexpr uint32_t kLayerHandles = 0x0FE39DE0u;
    static constexpr uint32_t kLayerUnbaked = 0x026F3933u;
    // The layers a thumbnail draws and leaves out, as ids and as the model manager's tag bits.
    void SetThumbnailLayers(EditorThumbnailRequest& request, bool savedCopy);

    // ---- limits, validity and the screen's conditions
    // L1 to L5 from the configuration into counters 1 to 5 of the budget.
    void ReadLimits();
    // Counters 1 to 5 from the model's measures; answers the largest fraction of a limit used.
    float UpdateLimits();
    int32_t GetZCorpScore();
    // The creature information's masks without the Warning bits (zero without one).
    void ValidationMasks(uint32_t out[4]) const;
    // The Playable masks without the Warning bits and without ValidationMasks.
    void PlayableMasks(uint32_t out[4]) const;
    // 0 to 4: unsaved and valid, unsaved and not playable, unsaved and not valid, saved and
    // valid, saved and not valid.
    virtual int32_t CheckModel();
    // The usage category 0 to 5 of the edit; 6 for none.
    int32_t GetCategory() const;
    // Sets usage flag n of the current table (and of the category's); answers the category.
    int32_t SetUsageFlag(uint32_t n, uint8_t value);
    uint8_t GetUsageFlag(uint32_t n) const { return n < 35 ? mUsageFlags[0][n] : 0; }
    bool HasUnsavedChanges() const { return mbModified != 0 || mbKeepName != 0; }
    bool IsSaved() const { return mbSaved != 0; }
    void SetValidity(const uint32_t words[4]) { std::copy(words, words + 4, mValidity); }

    // ---- palettes and parts
    // What the palette filter needs to know of an item.
    struct PaletteItemFacts
    {
        uint32_t mModelType = 0;
        uint32_t mKindId = 0;
        // The item carries the tag 0xE46C381E.
        bool mbHasCreatureTag = false;
    };
    bool IsPaletteItemExcluded(const PaletteItemFacts& item) const;
    // Makes a part of the item's resource where the pointer (x, y) meets the drop plane and adds
    // it to the model; out receives one reference. False when no part results.
    virtual bool CreatePart(cEditorRigblock*& out, const Zo::ResourceKey& itemKey, float x, float y, bool assembly);
    // Removes the part and what hangs on it; the part, its twin and their dependants get flag 1.
    virtual void DeletePart(cEditorRigblock* part);
    // The parts of the stored assembly moved into the edited model, its root (one reference for
    // the caller) kept on the dropped side; null when the assembly cannot be loaded.
    cEditorRigblock* AddAssembly(const Zo::ResourceKey& key, float dropPoint[3], int side);
    virtual void OnPartAdded(cEditorRigblock* part);
    void SetPaletteModelTypes(std::vector<uint32_t> types) { mPaletteModelTypes = std::move(types); }

    // ---- picking
    bool IsToolEnabled(uint32_t toolId) const;
    // What lies under the screen point (handles are not looked for with handlesOff).
    virtual cEditorPickRecord PickPart(float x, float y, bool handlesOff);
    // Whether the ray through the screen point meets the skin or a part of the model.
    bool RayHitsModel(float x, float y);
    // Whether the build palette offers the part; the base has no palette and offers every part.
    virtual bool IsPartInPalette(const cEditorRigblock* part) const
    {
        (void)part;
        return true;
    }
    // The main model world picking casts into (not counted); null until one is given.
    virtual IEditorModelWorld* GetMainModelWorld() const { return mpMainWorld; }
    void SetMainModelWorld(IEditorModelWorld* world) { mpMainWorld = world; }
    // The part-load listener every model of the mode is given (ticked once a frame).
    cEditorModelObserver* GetPartLoadListener() const { return mpPartLoadListener; }
    // The live skins of the creature (not counted): the save services' live baked texture set,
    // null without one; and whether their main skin is built.
    virtual IPartSkins* GetLiveSkins() const;
    virtual bool HasLiveMainSkin() const { return false; }
    void SetPreviewOptions(bool a, bool b)
    {
        mbPreviewOptionA = a ? 1 : 0;
        mbPreviewOptionB = b ? 1 : 0;
    }
    void SetHighlightFlagA(bool on) { mbHighlightFlagA = on ? 1 : 0; }
    void SetAvailablePartsOnly(bool on) { mbAvailablePartsOnly = on ? 1 : 0; }

    // ---- hover, selection and the choice of tool
    // Picks the tool for a press (event 1000) from the enabled tools and makes it current.
    virtual void ChooseTool(int32_t event, uint32_t flags, const float point[3], const cEditorPickRecord& hit,
                            bool option, cEditorPartHandle* handle);
    void SetHoverPart(cEditorRigblock* part, int32_t side);
    void SetPickedHandle(cEditorPartHandle* handle, bool silent);
    // Logs where each deform knob of the part shows on the window.
    void LogShownKnobs(const cEditorRigblock& part) const;
    void SetSelectedPart(cEditorRigblock* part, bool redraw);
    void SetRolloverPart(cEditorRigblock* part, bool force);
    // The hover part; without one, the picked handle's part when it owns that handle; null for
    // a part with flag bit 7.
    cEditorRigblock* GetActivePart() const;
    virtual bool CanMirror() const;
    void ShowHint(int32_t kind);
    // Drops the hover part and the picked handle when their parts went away (flag bit 1).
    void DropDeadReferences();
    cEditorRigblock* GetHoverPart() const { return mpHoverPart; }
    cEditorRigblock* GetCurrentPart() const { return mpCurrentPart; }
    void SetCurrentPart(cEditorRigblock* part);
    cEditorRigblock* GetSelectedPart() const { return mpSelectedPart; }
    cEditorRigblock* GetRolloverPart() const { return mpRolloverPart; }
    cEditorPartHandle* GetPickedHandle() const { return mpPickedHandle; }
    cEditorTool* GetCurrentTool() const { return mpCurrentTool; }
    // Ends and drops the current tool.
    void ReleaseCurrentTool();
    // Lets go of the hover, picked, selected, rollover and current references and the tool.
    void ClearPointerState();
    uint32_t GetCursorFlags() const { return mCursorFlags; }
    bool IsStillClick() const { return mbStillClick != 0; }
    void SetAsymmetricPress(bool on) { mbAsymmetricPress = on ? 1 : 0; }

    // ---- paint clicks
    // The highlighted parts of a paint click: the hover part, its twin while the model mirrors,
    // its limb (Ctrl, brush mode 1) or every part (Ctrl, brush mode 0); Alt keeps the hover part.
    void UpdateHighlightedParts();
    const std::vector<cEditorRigblock*>& GetHighlightedParts() const { return mHighlightedParts; }
    // The slot a paint click paints: -1 with Shift, else the hover slot.
    int32_t GetPaintSlot() const { return mPaintSlot; }
    void SetHoverSlot(int32_t slot) { mHoverSlot = slot; }
    // The paint palette's current paint (its paint item and two colours); false without a paint
    // palette view.
    virtual bool GetCurrentPaint(RigblockPaint& out) const;

    // ---- keyboard
    // Recomputes the cursor flags from the held keys and the sub-mode.
    void UpdateCursorFlags();
    void SetBrushMode(int32_t mode);
    void SetPartsLocked(bool locked);
    bool IsKeyHeld(uint32_t key) const { return key < 256 && mHeldKeys[key]; }
    uint32_t GetModifierWord() const { return mModifierWord; }
    int32_t GetBrushMode() const { return mBrushMode; }
    // The window manager whose focus tells whether a text field takes the keys (not counted).
    void SetWindowManager(IUIWindowManager* windows) { mpWindows = windows; }
    // Bit 0 of the cursor flags: the paint shortcuts are on.
    void SetPaintShortcuts(bool on) { mCursorFlags = on ? (mCursorFlags | 1u) : (mCursorFlags & ~1u); }

    // ---- sub-modes and the preview
    // Where the n-th of count preview clones stands: its angle (radians) around the preview and
    // its distance factor from the preview model's size value.
    static float CloneAngle(int32_t n, int32_t count);
    static float CloneDistance(float modelSize);
    // How far a highlight value moves towards its target in a frame (fade time in seconds).
    static float HighlightFadeStep(float elapsedMs, float fadeTime);
    // Moves each value towards its target by at most the frame's fade step.
    static float StepHighlight(float value, float target, float elapsedMs, float fadeTime);
    // The spine parts' highlight colours and values stepped towards the colour of the state.
    void UpdateHighlights(float elapsedMs);

    // ---- the preview world and idle behaviour (AppModeEditorPreview.cpp)
    // The preview world (not counted here; null while there is none).
    IEditorPreviewWorld* GetPreviewWorld() const { return mpPreviewWorld; }
    uint32_t GetPreviewInstance() const { return mPreviewInstance; }
    uint32_t GetSavedCopyInstance() const { return mSavedCopyInstance; }
    const std::vector<uint32_t>& GetCloneInstances() const { return mCloneInstances; }
    // The preview world exists and the live baked set has its built skin.
    bool HasLiveSkin() const;
    // Adds an instance of kind 0 (the edited model), 1 (one more clone) or 2 (the saved copy);
    // true when the slot of the kind holds an instance.
    bool CreatePreviewInstance(int32_t kind, uint32_t existing);
    // The edited creature's preview model built from the live set's skin (the holder keeping
    // the enlarged rig and the preview's materials), and the preview entered with it: its
    // instance added when there is a preview world. False when there is no skin to build from.
    // In a build sub-mode the model is the skin alone (the edited model's own part instances
    // draw the rigid parts there), elsewhere the whole creature.
    bool BuildPreviewModelForEdit();
    // A preview model is built (a holder whose key has no group holds none).
    bool HasBuiltPreviewModel() const;
    // A preview model is built and is the one the sub-mode shows.
    bool PreviewModelFitsSubMode() const;
    bool EnterPreview();
    // The preview's model holder; null until a preview model was built.
    const cPreviewModelHolder* GetPreviewModel() const { return mpPreviewModel; }
    // Removes the instance of the slot from the preview world and clears the slot.
    void RemovePreviewInstance(uint32_t& slot);
    void SetAnimationActive(bool on);
    bool IsAnimationActive() const { return mbAnimationActive != 0; }
    bool IsPreviewBuilt() const { return mbPreviewBuilt != 0; }
    // Whether the preview world holds the preview instance, built and not being rebuilt.
    bool PreviewInstanceBuilt() const;
    void UpdatePreviewInstance();
    // The selected part's handles hidden while the preview shows, and brought back after.
    void HideSelectedHandles();
    void RefreshSelection();
    // The preview's part of a sub-mode switch: what leaving for the next sub-mode removes, what
    // entering from the previous one makes and stops, and what the new sub-mode starts.
    void LeavePreviewForSubMode(int32_t next);
    void EnterPreviewForSubMode(int32_t previous);
    void StartPreviewForSubMode();
    // Leaving for a build sub-mode marks the live baked texture set incomplete; leaving for any
    // other completes it (which builds its skins) and starts the paint bake of the model in it,
    // unless a save's set is baking.
    void FollowSubModeWithLiveSet(int32_t next);
    // The frame's preview steps: without the built skin the animation follows whether the
    // model shows its own skin; with a preview world its instance and animation advance.
    void FollowShownSkin();
    void UpdatePreviewWorld(float elapsedMs);
    // While no tool works on the creature, the edited instance follows the live skin: when the
    // skin's surface differs from the one the preview model was built from (or no instance
    // shows it yet), the preview model is built again and shown. True when it was rebuilt.
    bool FollowLiveSkin();
    // The cursor of a part gesture fades in.
    void StartGestureCursor();
    // The pointer works on the model again: the idle time starts anew, the model's own skin
    // goes and the idle countdown starts.
    void WakeFromIdle();
    // A pointer move while the preview animates in build mode: a faded cursor comes back once
    // the pointer has gone the stale distance; over the model the edit wakes from idling.
    void WakeOnMove(int32_t x, int32_t y);
    // The save's preview steps: the animation object pauses while the pictures are taken, and
    // the saved copy replaces its earlier instance in the preview world.
    void PausePreviewForSave();
    void ShowSavedCopyInPreview();
    void StartPreviewAnimation();
    void StopPreviewAnimation();
    void StartIdleCountdown();
    // The frame's idle step at the pointer (elapsed in milliseconds).
    void UpdateIdle(int32_t x, int32_t y, float elapsedMs);
    // Drops the edited model's shown skin unless the preview world shows the built one.
    void ClearSkin();
    // A part taken up by a gesture: its pending state cleared, the preview animated, and in
    // build mode the cursor fades while the pointer is in the window.
    void UsePartSelection(cEditorRigblock* part);
    float GetIdleCountdown() const { return mIdleCountdown; }
    void SetIdleThreshold(float ms) { mIdleThreshold = ms; }
    // Out normal (0, 0, 1); the height of the preview instance where the preview world knows it.
    static float GroundPlaneCallback(void* context, float normal[3]);

    // ---- the frame
    // The prompts near the cursor (not counted; null: none are shown).
    void SetPrompts(IEditorPrompts* prompts) { mpPrompts = prompts; }
    // The preview's heading: the target it turns to and where it stands now (radians).
    void SetPreviewHeadingTarget(float heading) { mPreviewHeadingTarget = heading; }
    float GetPreviewHeading() const { return mPreviewHeading; }
    // One step of the preview heading towards the target for a frame of n milliseconds.
    static float StepPreviewHeading(float current, float target, int32_t n);
    // What runs after a save completes (set while saving; 0: nothing).
    int32_t GetAfterSaveAction() const { return mAfterSaveAction; }
    void SetAfterSaveAction(int32_t action) { mAfterSaveAction = action; }
    int32_t GetSaveState() const { return mSaveState; }
    virtual void RunAfterSaveAction();

    // ---- dropped files
    // Adopts the creation file dropped on the window when its three-letter extension names one
    // of the editor's model kinds; false when it is ignored or cannot be adopted.
    bool ImportModelFile(const std::string& path);
    // The price of removed parts floating over them ("+" and the amount), when the configuration
    // asks for it and the camera sees them.
    void ShowPriceText(int32_t price, const float position[3]);
    const std::u16string& GetPriceText() const { return mPriceText; }
    // Handles the part event the frame found pending; answers true.
    virtual bool HandlePartEvent(Zo::Messaging::IMessageRC* message);
    // The pending part event the tools' last gesture left (null: none).
    Zo::Messaging::IMessageRC* GetPendingPartEvent() const { return mpPendingPartEvent; }

    // ---- loading
    // Loads the model of the key and adopts it when its validation passes the masks; a model
    // that cannot be loaded or fails shows its callout and the edited model stays. With
    // remember the key becomes the last saved key.
    bool LoadModel(const Zo::ResourceKey& key, const uint32_t masks[4], bool remember);
    // Shows the callout of the first validation message the words call for (none for 28).
    virtual void ShowModelCallout(const uint32_t validity[4], const uint32_t masks[4]);
    // The validation message of the last callout shown, 28 while none was.
    uint32_t GetLastCalloutMessage() const { return mLastCalloutMessage; }

    // ---- undo history
    void PushUndo(bool captureGif, cEditSettingsRecord* settings);
    void ClearUndo();
    int32_t GetUndoPosition() const { return mUndoPosition; }
    size_t GetUndoCount() const { return mSnapshots.size(); }
    bool CanRedo() const { return mUndoPosition < int32_t(mSnapshots.size()); }

    // ---- state read by the commands, the subclass and the tests
    bool IsActive() const { return mbActive != 0; }
    int32_t GetSubMode() const { return mSubMode; }
    AppModeManager* GetModeManager() const { return mpModeManager; }
    cPropertyList* GetConfiguration() const { return mpConfiguration; }
    cPartBudget* GetBudget() const { return mpBudget; }
    cSpinePhysicsWorld* GetSpinePhysics() const { return mpSpinePhysics; }
    cEditorCreatureInfo* GetCreatureInfo() const { return mpCreatureInfo; }
    // Takes a reference on the record (null clears it).
    void SetCreatureInfo(cEditorCreatureInfo* info);
    cEditorCreationRecord* GetCreationRecord() const { return mpCreationRecord; }
    uint8_t GetEditOption0() const { return mpCreatureInfo ? mpCreatureInfo->mEditOption0 : 1; }
    int32_t GetFinishWord(FinishWord word) const { return mFinishWords[word]; }
    void SetFinishWord(FinishWord word, int32_t value) { mFinishWords[word] = value; }
    // The configuration instance of a model kind, 0 for an unknown kind.
    uint32_t GetKindConfiguration(uint32_t kindId) const;
    size_t GetKindMapSize() const { return mKindMap.size(); }
    bool IsBackgroundShown() const { return mbBackgroundShown != 0; }
    uint64_t GetTimeInEditor() const { return mTimeInEditor; }
    uint64_t GetModelStartTime() const { return mModelStartTime; }
    bool IsModified() const { return mbModified != 0; }
    const uint32_t* GetValidity() const { return mValidity; }

    // ---- the view of a sub-mode, the held interaction, the cursor and the preview sound
    // (AppModeEditorView.cpp)
    // The camera framing and the model's render layer of the current sub-mode.
    void ApplySubModeView();
    // Ends and lets go of the held interaction (none: nothing happens).
    void EndGrab();
    // Takes a reference on what the pointer now holds; ends the one held before.
    void SetHeldInteraction(IEditorHeldInteraction* held);
    IEditorHeldInteraction* GetHeldInteraction() const { return mpHeldInteraction; }
    // The cursor of the pointer's state, unless a cursor of its own shows.
    void UpdateCursor();
    // In the preview sub-mode the sound of the part that weighs most plays; it stops outside it.
    void UpdatePreviewSound();
    uint32_t GetPreviewSoundId() const { return mPreviewSoundId; }

    // The settings ReadEditorConfig fills (their built-in defaults until a list is read).
    struct Settings
    {
        int32_t mLimitCount1 = -1;
        int32_t mLimitCount2 = -1;
        int32_t mLimitCount3 = -1;
        float mEditorFloat1 = 0.0f;
        uint32_t mEditorModelType = 0;
        uint32_t mSaveDatabaseGroup = 0;
        float mWheelTimeLimit = 0.3f;
        float mWheelMoveTolerance = 10.0f;
        float mCursorStaleDistance = 30.0f;
        float mEditorFloat3 = 500.0f;
        bool mbPartsLockedDefault = false;
        float mMinimumGroundHeight = 0.0f;
        bool mbBakeTexturesOnSave = false;
        // The editing volume's width, floor and ceiling, each where the configuration gives it.
        std::optional<float> mVolumeWidth;
        std::optional<float> mVolumeFloor;
        std::optional<float> mVolumeCeiling;
        // Edits of a part are repeated on its symmetric twin (the model's mirror-edits switch).
        bool mbMirrorEdits = true;
        std::vector<uint32_t> mAcceptedModelTypes;
        uint32_t mPaletteInstanceA = 0;
        uint32_t mPaletteInstanceB = 0;
        bool mbPaletteBoolA = false;
        bool mbPaletteBoolB = false;
        bool mbDisplaySwitch = true;
        float mFieldOfView = 57.29578f;
        // The tool ids this model type enables (kEnabledToolsProperty).
        std::vector<uint32_t> mEnabledTools;
    };
    const Settings& GetSettings() const { return mSettings; }
    // The tool ids this model type's editor enables: one uint32 array of the configuration,
    // "editorEnabledTools" (its lower-case FNV-1 id). The tools' own lists give no property for
    // them; the sample configurations list every tool id of the editor's tools.
    static constexpr uint32_t kEnabledToolsProperty = 0xA636E5AAu;

protected:
    ~cAppModeEditorBase() override;

    // The segment from the viewer through the screen point (origin, end); false without one.
    virtual bool GetPickRay(float x, float y, float origin[3], float end[3]);
    // Makes the tool of the request (one reference for the caller), or null when this program
    // cannot make that kind.
    virtual cEditorTool* MakeTool(const cEditorToolRequest& request);
    // A colour picked for a slot (0 to 2) while the creature has no built skin: the current
    // paint template's slot takes the colour and gives it to the model; with fromPalette a new
    // template, made from the item picked last in the paint palette, becomes the current one and
    // gives the model that slot. The caller marks the save and pushes the undo step. False
    // without a model, for another slot, or when the picked item makes no template.
    virtual bool ApplyPaintTemplateColour(int32_t slot, const float colour[3], bool fromPalette);
    // ApplyPaintTemplateColour, the save marked and the undo step pushed when it painted.
    bool PickTemplateColour(int32_t slot, const float colour[3], bool fromPalette);
    // A colour swatch picked for a colour slot of the skin or of the paint template.
    void OnColourPicked(const OV::MessageBasicRC& message);
    // The creature's skin colour of the slot becomes the colour (unit values), one undo step.
    void SetSkinColourUndoable(int32_t slot, const float colour[3]);
    // A colour picked while the creature's skin is built: the live set bakes the model's paint
    // again, unless a save's set is baking.
    void BakePickedColour(int32_t slot);
    // The live set bakes the model's paint again; false (nothing baked) without save services or
    // a model, or while the set of a save is baking.
    bool BakeLivePaint();
    // The editor's sound and audio event of a picked colour.
    void PlayColourPicked(const float colour[3]);
    // A pick of one of the paint palette's colour pickers: the whole creature's skin colour of
    // that picker (1: the first, 2: the second), undoable.
    void OnPaintPickerColour(const cColourPickedMessage& message);

public:
    // In the paint sub-mode: the creature's skin colour of picker 1 or 2 becomes argb
    // (0xAARRGGBB), one undo step; false (nothing done) in another sub-mode or for another picker.
    bool PaintSkinColourFromPicker(int32_t picker, uint32_t argb);
    // A pick of picker 1 or 2 of the paint palette. Its default choice (the picked paint's own
    // colour) while the creature has no built skin and the item picked last in the paint palette
    // is a paint template: that template, made anew, gives the creature the picker's slot and is
    // the current one, one undo step. Otherwise the skin colour of the picker as
    // PaintSkinColourFromPicker gives it; with a built skin the live set then bakes the paint
    // again, without one the current template's slot also takes it. False when nothing was
    // painted.
    bool PickPaintColour(int32_t picker, uint32_t argb, bool defaultChoice);
    // The item picked last in the paint palette; null without a paint palette or a pick.
    virtual const cPaletteItemRecord* GetPickedPaintItem() const;

protected:
    // A sound command event of the editor's voice with its value, and an editor audio event.
    virtual void PostSoundCommand(uint32_t eventId, float value);
    // The bytes of a dropped file; false when it cannot be read.
    virtual bool ReadDroppedFile(const std::string& path, std::vector<uint8_t>& bytes);
    // Whether the mouse button (kEditorButtonLeft, Middle or Right) is down now, as the window
    // layer's asynchronous key state tells it; false for any other id.
    virtual bool IsButtonDown(int32_t button) const;
    // Where the pointer is on the main window now, in the units of the mode's pointer events;
    // false while there is no main window.
    virtual bool GetPointerPosition(int32_t& x, int32_t& y) const;
    // The main viewer's pending work (loads still running); the first frames wait for it.
    virtual int32_t GetViewerPendingWork() const { return 0; }
    // Gives the preview instance its heading; false while there is no preview instance.
    virtual bool ApplyPreviewHeading(float heading);
    // The marker key of the editor list that turns the sell prompt on.
    virtual bool HasSellPrompt() const;
    // The hover sound and the others of the pointer.
    virtual void PlaySound(uint32_t soundId);
    // Writes the edited model into a new snapshot, or answers null when it cannot.
    virtual cEditorModelSnapshot* WriteModelSnapshot(cEditorModel& model);
    // A new model (one reference for the caller) read from the snapshot, or null.
    virtual cEditorModel* ReadModelSnapshot(const cEditorModelSnapshot& snapshot);
    // The five measures of the edited model (zero without one).
    virtual void GetModelMeasures(int32_t& m1, int32_t& m2, int32_t& m3, float& m4, int32_t& m5);
    // A part's print measure; false when the part gives none.
    virtual bool MeasurePartForPrint(const cEditorRigblock& part, cZCorpPartMeasure& out);
    // The model of the key (one reference for the caller) and its validation result; false when
    // it cannot be loaded.
    virtual bool LoadModelFromKey(const Zo::ResourceKey& key, cEditorModel*& model, uint32_t validation[4]);
    // Milliseconds of the window manager's clock.
    virtual uint64_t ReadClock();
    // Sends the message (one reference held while it is sent).
    void SendMessage(uint32_t id, Zo::Messaging::IMessageRC* message);
    // Asks the mode manager for the mode; a mode it does not know becomes the game mode.
    void SendSetAppMode(uint32_t modeId);
    virtual void StoreValidity();
    // One log line per neighbour that is absent at run time (bit of the neighbour).
    void LogAbsentOnce(uint32_t bit, const char* what);
    // The model takes the configuration's editing volume (each value it gives, as read with it).
    void ApplyConfiguredVolume();
    // Lifts every part so that the model stands no lower than the configured minimum ground
    // height, when the model's height limit leaves room for it.
    void RaiseToMinimumGround();
    // Loads the next or a random start model of the configuration, or makes the empty model;
    // the creation is a new one (origin byte) that is not shared.
    void StartNewCreation(bool random);
    // Sets the parts of a model brought back (an undo or redo step, a load, a dropped file) up
    // in the main model world with the part-load listener, so that the world shows them.
    void PlaceInMainWorld(cEditorModel* model);
    // The active camera when it is the editor camera, else null.
    cEditorCamera* GetEditorCamera() const;
    // Without a main model world, takes the one MakeMainModelWorld makes.
    void TakeMainModelWorld();
    // The editor's model world of the model manager (one reference for the caller), or null.
    virtual IEditorModelWorld* MakeMainModelWorld();
    // A new spine world for a configuration with the spine chain (count 0), or null.
    virtual cSpinePhysicsWorld* MakeSpinePhysicsWorld();
    // The spine world takes the edited model's chain: the model's own vertebrae when it came
    // with parts, else a new spine of kNewSpineVertebrae; nothing while the configuration
    // does not start it with the model.
    void StartSpineWithModel(bool modelGiven);
    static constexpr int32_t kNewSpineVertebrae = 8;
    // A vertebra of the configured block for the model, set up with the value (no reference) at
    // the block's own size, or null when the block cannot be set up.
    cEditorRigblock* MakeVertebra(cEditorModel* model, float value);
    // A new part of the block (no reference yet) on the side given, set up in the main model
    // world for the model, with its observer and the value, and painted as the model; null when
    // the block cannot be set up.
    cEditorRigblock* MakeNewPart(cEditorModel* model, uint32_t instance, uint32_t group, int32_t side, float value);
    // A new preview world (count 0): the program's over a model world of the model world
    // manager; null where the program has no manager.
    virtual IEditorPreviewWorld* MakePreviewWorld();
    // Whether the App's idle feature is on.
    virtual bool IsIdleFeatureOn() const { return true; }
    // Whether the App's main window has the pointer inside.
    virtual bool IsPointerInWindow() const { return true; }
    // Makes the preview world when the configuration asks for one.
    void MakePreviewWorldForEdit();
    void ShutdownPreviewWorld();
    void ReleasePreviewModel();
    // Makes the preview's paint textures in the creature's colour (its first skin colour), under
    // the one key the preview keeps them at, each painted part's rectangle of the skin's texture
    // in its paint's first colour, and notes the colour and the parts' paints (partPaints, their
    // PartPaintHash); out, when given, takes the three textures (references the caller
    // releases). Answers how many parts show their paint.
    size_t PaintPreview(cTexture* out[3], uint32_t partPaints);
    // The parts' paints as one hash (0: no part painted).
    uint32_t PartPaintHash() const;
    // Takes the preview model built under key out of the resource cache and its description.
    void DropPreviewModelResource(const Zo::ResourceKey& key);

    // One message registration: the server and the ids, removed as they were made.
    struct Registration
    {
        Zo::Messaging::MessageServer* mpServer = nullptr;
        std::vector<uint32_t> mIds;
    };
    void Register(Registration& registration, const uint32_t* ids, size_t count);
    void Unregister(Registration& registration);

    int32_t mRefCount = 0;
    AppModeManager* mpModeManager = nullptr;
    cPropertyList* mpConfiguration = nullptr;
    cEditorModel* mpModel = nullptr;
    cEditorCreatureInfo* mpCreatureInfo = nullptr;
    cEditorCreationRecord* mpCreationRecord = nullptr;
    cPartBudget* mpBudget = nullptr;
    cSpinePhysicsWorld* mpSpinePhysics = nullptr;
    Settings mSettings;
    uint32_t mModelTypeId = kBaseModelTypeId;
    uint32_t mModelKindId = 0;
    int32_t mFinishWords[4] = {2, 2, 2, 2};
    uint8_t mbActive = 0;
    int32_t mSubMode = 0;
    uint32_t mValidity[4] = {};
    Zo::ResourceKey mCurrentModelKey;
    Zo::ResourceKey mLastSavedKey;
    int32_t mBackdropPickIndex = -1;
    uint8_t mbBackgroundShown = 1;
    uint32_t mBackgroundEffectId = 0;
    std::map<uint32_t, uint32_t> mKindMap;
    Registration mLifeRegistration;
    Registration mEditRegistration;
    Registration mBudgetRegistration; // the part budget's change notices, while active
    Registration mThirdRegistration;
    uint64_t mModelStartTime = 0;
    uint64_t mEnterTime = 0;
    uint64_t mTimeInEditor = 0;
    uint8_t mUsageFlags[7][35] = {};
    uint32_t mUsageWords[7] = {};
    uint8_t mbSaved = 1;
    uint8_t mbOrigin = 1;
    uint8_t mbSavedOnce = 0;
    uint8_t mbModified = 0;
    uint8_t mbKeepName = 0;
    uint8_t mbLoadedShared = 0;
    uint8_t mbSpinePhysicsReady = 0;
    // The spine world takes the chain of every model the edit adopts (from the configuration).
    uint8_t mbSpineStartsWithModel = 0;
    // L4 (float, not above 0: none) and L5 (-1: none); L1 to L3 are in the settings.
    float mLimitComplexity = 0.0f;
    int32_t mLimitCost = -1;
    // Which of L1 to L4 count in the fraction (bits 0 to 3); the configuration names no
    // property for them, so all four count.
    uint32_t mComplexityFlags = 0xF;
    int32_t mEnterCount = 0;
    int32_t mCategoryEnterCounts[6] = {};
    uint8_t mCategorySavedFlag6[6] = {};
    uint8_t mbPaintPaletteShown = 0;
    uint8_t mbShiftHeld = 0;
    uint32_t mLastCalloutMessage = 28;
    uint32_t mAbsentLogged = 0;
    // App value 11, kept while the editor is active and given back by Exit.
    uint32_t mSavedAppSetting = 1;
    uint8_t mbAvailablePartsOnly = 0;
    uint8_t mbPreviewOptionA = 0;
    uint8_t mbPreviewOptionB = 0;
    uint8_t mbHighlightFlagA = 0;
    IEditorModelWorld* mpMainWorld = nullptr;
    // The main model world the mode took itself (counted) and the part-load listener (counted).
    IEditorModelWorld* mpOwnedMainWorld = nullptr;
    cEditorModelObserver* mpPartLoadListener = nullptr;

    // What the pointer is on and works on (each counted).
    cEditorRigblock* mpHoverPart = nullptr;
    cEditorRigblock* mpCurrentPart = nullptr;
    cEditorRigblock* mpSelectedPart = nullptr;
    cEditorRigblock* mpPreviousSelectedPart = nullptr;
    cEditorRigblock* mpRolloverPart = nullptr;
    cEditorPartHandle* mpPickedHandle = nullptr;
    cEditorPartHandle* mpPreviousPickedHandle = nullptr;
    cEditorTool* mpCurrentTool = nullptr;
    std::vector<cEditorRigblock*> mToolParts;
    uint8_t mbRolloverForced = 0;
    uint8_t mbHandleChanged = 0;
    uint8_t mbSliderHandleActive = 0;
    uint8_t mbAsymmetricPress = 0;
    uint8_t mbCopyPress = 0;
    uint8_t mbPartsLocked = 0;
    uint8_t mbInputBlocked = 0;
    uint8_t mbMouseMoved = 0;
    uint8_t mbSkipNextMove = 0;
    uint8_t mbStillClick = 0;
    uint8_t mbHoverExists = 0;
    uint8_t mbHighlightFlagB = 0;
    int32_t mLastMouseX = 0;
    int32_t mLastMouseY = 0;
    uint32_t mLastMouseFlags = 0;
    int32_t mLastMouseEvent = 0;
    float mPressX = 0;
    float mPressY = 0;
    uint32_t mCursorFlags = 0;
    int32_t mHintKind = 0;
    int32_t mHoverSide[2] = {-1, -1};
    bool mbToolMakerLogged = false;
    // The model's part operations the part tools work through (made with the first of them).
    std::shared_ptr<cEditorToolOperations> mpToolOperations;
    cEditorToolOperations* ToolOperations();
    int32_t mHeldButton = 0;
    bool mHeldKeys[256] = {};
    uint32_t mModifierWord = 0;
    int32_t mBrushMode = 1;
    IUIWindowManager* mpWindows = nullptr;
    IEditorPrompts* mpPrompts = nullptr;
    Zo::Messaging::IMessageRC* mpPendingPartEvent = nullptr; // counted
    std::vector<cEditorRigblock*> mHighlightedParts;          // counted
    int32_t mHoverSlot = 0;
    int32_t mPaintSlot = 0;
    uint8_t mbFirstFrame = 0;
    uint8_t mbAsymmetryPrompt = 0;
    float mPreviewHeadingTarget = 0;
    float mPreviewHeading = 0;
    int32_t mSaveState = 0;
    // The running save's paint could not start: its outcome says it is saved unpainted.
    bool mbSaveUnpainted = false;
    int32_t mAfterSaveAction = 0;
    uint8_t mbReleased = 0;
    // Set while the end of the edit is being reported.
    uint8_t mbFinishingEdit = 0;
    uint8_t mbCursorStale = 0;
    float mIdleElapsed = 0;
    float mIdleThreshold = 30000.0f;
    float mIdleCountdown = 0;
    IEditorPreviewWorld* mpPreviewWorld = nullptr; // counted
    cPreviewModelHolder* mpPreviewModel = nullptr;  // owned
    // The FNV-1 hash of the skin surface the preview model was built from (0: none yet), and the
    // colour its paint textures were last made in.
    uint32_t mPreviewSkinHash = 0;
    float mPreviewTint[3] = {1, 1, 1};
    // The parts' paints the preview's textures were last made with (PartPaintHash).
    uint32_t mPreviewPartPaints = 0;
    // Set where no render pipeline begins the frame: the first pass clears the main viewer.
    uint8_t mbClearsFrame = 0;
    // The camera active before the edit selected its own, and whether it comes back.
    uint32_t mCameraBeforeEdit = 0;
    uint8_t mbRestoreCamera = 0;
    uint32_t mPreviewInstance = 0xFFFFFFFFu;
    uint32_t mSavedCopyInstance = 0xFFFFFFFFu;
    std::vector<uint32_t> mCloneInstances;
    uint8_t mbAnimationActive = 0;
    uint8_t mbPreviewBuilt = 0;
    uint8_t mbPreviewInstanceOption = 0;
    uint8_t mbBuildModeInstances = 1;
    uint8_t mbHideScreenOnPreview = 0;
    // Where the pointer was when the cursor began to fade.
    int32_t mCursorStaleStartX = 0;
    int32_t mCursorStaleStartY = 0;
    uint8_t mbWheelGesture = 0;
    float mWheelElapsed = 0;
    int32_t mWheelStartX = 0;
    int32_t mWheelStartY = 0;
    cEditorRigblock* mpWheelPart = nullptr;      // counted
    cEditorPartHandle* mpWheelHandle = nullptr;  // counted
    std::vector<uint32_t> mPaletteModelTypes;
    cEditorPaletteModel* mpBuildPaletteModel = nullptr; // counted
    cEditorPaletteModel* mpPaintPaletteModel = nullptr; // counted
    cPalettePanel* mpBuildPaletteView = nullptr;        // counted
    cPalettePanel* mpPaintPaletteView = nullptr;        // counted
    cPaintTemplate* mpPaintTemplateB = nullptr;          // counted
    cEditorBudget* mpPaletteBudget = nullptr;           // counted
    cEditorNameBox* mpNamePanel = nullptr;              // counted
    cEditorCounterDisplay* mpStatusPanel = nullptr;     // counted
    cBudgetMeterPanel* mpMessagePanel = nullptr;        // counted
    cMessageRollover* mpMessageRollover = nullptr;      // owned
    cSellBackRollover* mpSellBackRollover = nullptr;    // owned
    cSellBackRolloverB* mpSellBackRolloverB = nullptr;  // owned
    cModelNamingSource* mpNameSource = nullptr;         // owned: the panel's name source
    IUIWindow* mpBuildPaletteWindow = nullptr;          // counted: the screen window of the build view
    IUIWindow* mpPaintPaletteWindow = nullptr;          // counted: the screen window of the paint view
    std::u16string mModelNameText;
    std::u16string mPriceText;

    // ---- saving
    // Ends a save that cannot go on: the screen and hints come back, the save and finish
    // requests are dropped and the status line tells why.
    void EndSaveEarly(const char16_t* reason);
    void QueueCreatureBakes();
    // With textures baked on save: binds the live baked texture set to the edited model with
    // the bake parameters; make: a new set first, else the set there is, reset, keeping its
    // complete flag (and, in paint mode, baking the model unless a save's set bakes).
    void BindLiveBakeSet(bool make);
    // Registers the record file names of a save under the key.
    void RegisterSaveFileNames(const Zo::ResourceKey& key);
    // Makes the live baked texture set current (rebuilt unless complete and consistent).
    void MakeLiveSetCurrent();
    // A save's baked texture set is there and baking (false without save services).
    bool PendingBakeRunning() const;
    IEditorSaveServices* mpSaveServices = nullptr;
    cEditorModel* mpSavedCopy = nullptr; // counted
    IDatabase* mpSaveDatabase = nullptr;
    uint32_t mValidityAtSave[4] = {};
    uint8_t mbThumbnail256Ready = 0;
    uint8_t mbThumbnail128Ready = 0;
    uint32_t mThumbnail256 = 0;
    uint32_t mThumbnail128 = 0;
    uint32_t mThumbnailCameraSettings = 0;
    // The stored creation a shared save replaces once the new records are written.
    Zo::ResourceKey mReplacedKey;
    uint8_t mbReplacePending = 0;
    // The records the running save wrote (removed again when it fails).
    std::vector<Zo::ResourceKey> mWrittenKeys;
    // The creation's records found at the start of a save, let go once the new ones stand.
    std::vector<Zo::ResourceKey> mOldRecordKeys;
    std::u16string mLastSavedName;
    cEditorGifCapture mGifCapture;
    cEditorNameDetokenizer mGifTokens;
    cPaintScheme* mpPaintScheme = nullptr; // counted

    std::vector<cEditorModelSnapshot*> mSnapshots;
    std::vector<cEditSettingsRecord*> mSettingsRecords;
    int32_t mUndoPosition = 0;
    bool mbSnapshotFailureLogged = false;
    // The step that stopped the last write of the model into a record (null: none stopped, or a
    // snapshot other than the record failed).
    const char* mpSnapshotStop = nullptr;

    // ---- graphics (AppModeEditorGraphics.cpp)
    IEditorGraphics* Graphics() const;
    // Draws the main model world through the viewer (the frame's other viewers beside it).
    virtual void DrawMainViewer(IViewer* viewer, IViewer* const* viewers);
    // The frame's view cleared (colour, depth and stencil) to its background colour.
    void ClearFrame(IViewer* view);
    uint32_t mPassFlags = 0;
    uint8_t mbPalettePreview = 0;
    // Another owner's layer the hook replaced at one of its orders (counted), put back by
    // StopGraphics.
    struct DisplacedLayer
    {
        uint32_t mOrder;
        IRenderLayer* mpLayer;
        uint32_t mValue;
    };
    std::vector<DisplacedLayer> mDisplacedLayers;
    const DisplacedLayer* FindDisplacedLayer(uint32_t order) const;
    // Keeps another owner's layer at the order (once) before the hook takes its place.
    void KeepDisplacedLayer(IEditorGraphics& graphics, uint32_t order);
    void ReleaseDisplacedLayers();
    IEditorGraphics* mpGraphics = nullptr;
    float mHighlightValue = 0.0f;
    uint8_t mbNoRender = 0;

    // ---- the view of a sub-mode, the held interaction, the cursor and the preview sound
    // The cursor manager (null: the cursor is left as it is).
    virtual ICursorManager* GetCursors() const;
    // The editor screen's drag state: false without an editor screen (the cursor is then left
    // as it is), else dragging receives it.
    virtual bool GetScreenDragState(bool& dragging) const
    {
        (void)dragging;
        return false;
    }
    // Whether the window manager has the mouse captured.
    virtual bool HasMouseCapture() const { return false; }
    // Starts the sound on a new voice (0: none started) and stops a voice.
    virtual uint32_t StartPreviewVoice(uint32_t soundId);
    virtual void StopPreviewVoice(uint32_t voice);
    IEditorHeldInteraction* mpHeldInteraction = nullptr; // counted
    uint32_t mPreviewVoice = 0;
    uint32_t mPreviewSoundId = 0;
};
