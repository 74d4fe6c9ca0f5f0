#pragma once
// cSwatchItem: one resource of the creature editor (a part, creature, building or vehicle)
// shown as a small live 3-D model over a window of a palette or panel. As a window procedure of
// its cell window it follows hover and press, and every frame (through the swatch manager) it
// eases the swatch's on-screen position and size and its turntable angle towards their
// targets, loads its model while it is active and releases it when it stops being active,
// frames the model with the swatch camera and applies the colour and material its owner chose.
// The model, its world and camera are the embedded cSwatchModel's. It reloads when the
// resource it stands for changes (kMsgResourceChanged). Reference counted; main thread only.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "editor/ui/PaletteItemHoverMessage.h"
#include "editor/ui/SwatchModel.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <string>
#include <vector>

class IAnimCreature;
class IDisplayModel;
class cPropertyList;

// A resource changed: its key (instance, type, group).
inline constexpr uint32_t kMsgResourceChanged = 0x0695E243u;

class cResourceChangedMessage final : public Zo::Messaging::MessageRC
{
public:
    explicit cResourceChangedMessage(const Zo::ResourceKey& key) : mKey(key) {}
    const Zo::ResourceKey& GetKey() const { return mKey; }

private:
    Zo::ResourceKey mKey;
};

class cSwatchItem : public IUIWinProc,
                    public IPaletteItemProcedure,
                    public ISwatchItemKey,
                    public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kCastWinProc = 0xEE3F516Eu;
    static constexpr uint32_t kCastObject = 0x2F009DD0u;
    static constexpr uint32_t kCastSwatchItem = 0x31E56741u;
    static constexpr uint32_t kKindDraggable = 0x71FA7D3Fu;
    static constexpr uint32_t kNoCameraSetup = 0xFF4641E7u;
    static constexpr uint32_t kHoverSound = 0xBB58117Eu;
    static constexpr const char* kDefaultMaterial = "ui_material_default";
    // Model kinds by type (FNV-1 hashes of the three-letter codes).
    static constexpr uint32_t kTypeCreature = 0x2B978C46u;  // "crt"
    static constexpr uint32_t kTypeCell = 0x3D97A8E4u;      // "cll"
    static constexpr uint32_t kTypeFlora = 0x438F6347u;     // "flr"
    static constexpr uint32_t kTypeBuilding = 0x2399BE55u;  // "bld"
    static constexpr uint32_t kTypeVehicle = 0x24682294u;   // "vcl"
    static constexpr uint32_t kTypeUfo = 0x476A98C7u;       // "ufo"
    static constexpr float kTurnRate = 0.0015f;             // radians per millisecond

    cSwatchItem() = default;
    cSwatchItem(const cSwatchItem&) = delete;
    cSwatchItem& operator=(const cSwatchItem&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    int32_t GetRefCount() const { return mRefCount; }
    void* Cast(uint32_t id) override;
    uint32_t GetQueryA() const { return 0; }
    uint32_t GetQueryB() const { return 65; }
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;
    // Reloads on a change of the item's resource; never consumes.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    Zo::ResourceKey GetItemKey() const override { return mItemKey; }

    virtual void Shutdown();
    virtual void Update(uint32_t elapsedMs);
    virtual void SetModelKey(const Zo::ResourceKey& key);
    virtual void SetModelKeyRaw(const Zo::ResourceKey& key);
    virtual void SetVisible(bool visible) { mVisible = visible; }
    virtual bool IsVisible() const { return mVisible; }
    virtual void SetBaseScale(float scale) { mBaseScale = scale; }
    virtual IUIWindow* GetWindow() const { return mpItemWindow; }
    virtual void SetEnabled(bool enabled) { mEnabled = enabled; }
    virtual IAnimCreature* GetAnimatedCreature() const { return mModel.GetCreature(); }
    virtual void OnHoverBegin() { mHovering = true; }
    virtual void OnHoverEnd() { mHovering = false; }
    virtual void OnRelease();
    virtual bool IsHoverSuppressed() { return mIgnoreHover; }
    virtual void OnPress();
    virtual void UpdateTargets(uint32_t elapsedMs);
    virtual float GetTargetScale() { return mBaseScale; }
    virtual bool IsOutsideDropArea() { return false; }
    virtual void OnDrop() {}
    virtual void Reload();
    virtual void ApplyModelTransform();
    virtual void ShowModel();
    virtual void HideModel();
    virtual bool IsActive();
    // The property list of the model key (or of the overriding model type); one reference.
    virtual bool GetPropertyList(cPropertyList*& out);

    void Attach(IUIWindow* itemWindow, IUIWindow* swatchWindow, int32_t worldValue, bool ignoreHover,
                bool alwaysAnimating, int32_t creatureMode, bool useOwnWorld, bool withLight);
    void AttachOne(const Zo::ResourceKey& itemKey, IUIWindow* window, bool ignoreHover, bool alwaysAnimating,
                   int32_t creatureMode, bool useOwnWorld, int32_t modelTypeOverride);
    void AttachTwo(const Zo::ResourceKey& itemKey, IUIWindow* itemWindow, IUIWindow* swatchWindow, bool ignoreHover,
                   bool alwaysAnimating, int32_t creatureMode, bool useOwnWorld, int32_t modelTypeOverride);
    void SetForcedActive(bool on) { mForcedActive = on; }
    void SetVisibilityFollowsWindow(bool on) { mVisibilityFollowsWindow = on; }
    void SetCameraSetupId(uint32_t id)
    {
        mCameraSetupId = id;
        mFramed = false;
    }
    void SetTurntable(bool on) { mTurntable = on; }
    void SetShowRollover(bool on) { mShowRollover = on; }
    void SetStateScale(float scale) { mStateScale = scale; }
    void SetHovering(bool on) { mHovering = on; }
    bool IsHovering() const { return mHovering; }
    void SetInteractive(bool on) { mInteractive = on; }
    void PlayAnimation(uint32_t animationId, bool loop);
    // A paused swatch keeps its model's animation where it stands.
    void SetPlaying(bool on) { mPlaying = on; }
    bool IsPlaying() const { return mPlaying; }
    void ReleaseModel();
    // Fits the swatch camera's viewport around the current position at the current scale.
    void FitViewport();

    // The camera set-up id the model key gives (kNoCameraSetup when none).
    static uint32_t CameraSetupIdOf(const Zo::ResourceKey& modelKey);

    const Zo::ResourceKey& GetModelKey() const { return mModelKey; }
    uint32_t GetCameraSetupId() const { return mCameraSetupId; }
    IDisplayModel* GetModel() const { return mpModel; }
    cSwatchModel& GetSwatchModel() { return mModel; }
    const float* GetCurrentPosition() const { return mCurrentPosition; }
    const float* GetTargetPosition() const { return mTargetPosition; }
    const std::vector<IDisplayModel*>& GetAttachments() const { return mAttachments; }
    float GetCurrentAngle() const { return mCurrentAngle; }
    float GetTargetAngle() const { return mTargetAngle; }
    float GetCurrentScale() const { return mCurrentScale; }
    int32_t mSerial = 0;
    uint32_t mKind = kKindDraggable;

protected:
    ~cSwatchItem() override;
    void Load();
    void Rebuild();
    void FrameModel();
    void StartChannels();
    void UpdateAttachments();
    void SwatchCentre(float out[2]);

    cSwatchModel mModel;
    Zo::ResourceKey mItemKey;
    Zo::ResourceKey mModelKey;
    int32_t mModelTypeOverride = -1;
    IUIWindow* mpItemWindow = nullptr;
    IUIWindow* mpSwatchWindow = nullptr;
    float mCurrentScale = 1.0f;
    float mCurrentAngle = 0.0f;
    float mTargetAngle = 0.0f;
    float mTargetScale = 1.0f;
    float mSavedArea[4] = {0, 0, 0, 0};
    float mCurrentPosition[2] = {0, 0};
    float mTargetPosition[2] = {0, 0};
    float mStateScale = 1.0f;
    float mBaseScale = 1.0f;
    Matrix3 mBaseOrientation;
    bool mForcedActive = false;
    bool mFastFollow = false;
    float mPlaceholderWanted = 1.0f;
    float mPlaceholderApplied = 1.0f;
    uint32_t mAppliedColour = 0xFFFFFFFFu;
    uint32_t mWantedColour = 0xFFFFFFFFu;
    std::string mAppliedMaterial = kDefaultMaterial;
    std::string mWantedMaterial = kDefaultMaterial;
    float mModelWanted = 0.0f;
    float mModelApplied = 0.0f;
    uint32_t mNextColour = 0xFFFFFFFFu;
    std::string mNextMaterial = kDefaultMaterial;
    bool mVisibilityFollowsWindow = true;
    bool mSuppressed = false;
    bool mEnabled = true;
    bool mAnimatedModel = false;
    bool mPlaying = true;
    bool mHoverEntered = false;
    int32_t mCreatureMode = 2;
    uint32_t mPendingAnimation = 0;
    bool mLoopPendingAnimation = true;
    bool mAnimationStarted = false;
    std::vector<Zo::ResourceKey> mKeys;
    IDisplayModel* mpModel = nullptr; // one use, the item's
    std::vector<IDisplayModel*> mAttachments;
    std::vector<Transform> mAttachmentTransforms;
    std::vector<uint32_t> mValues;
    bool mFramed = false;
    bool mRebuildPending = false;
    bool mLoadStarted = false;
    bool mReady = false;
    bool mCreatureLoaded = false;
    bool mSharedWorld = true;
    bool mVisible = true;
    bool mAlwaysAnimating = false;
    bool mIgnoreHover = false;
    bool mHovering = false;
    bool mTurntable = true;
    bool mShowRollover = true;
    bool mInteractive = false;
    bool mButtons[5] = {false, false, false, false, false};
    uint32_t mCameraSetupId = 0;
    bool mbHandlerAdded = false;

private:
    int32_t mRefCount = 0;
};
