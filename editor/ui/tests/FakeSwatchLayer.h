/*
 * Lets swatch code run without graphics, sound or a real window system. FakeSwatchLayer is the
 * centre: it makes and owns windows, layered objects and layer worlds, and it has a model manager
 * of its own beside the one in each layer world. What is set on a window is kept in maps keyed by
 * the window pointer, where the last call wins and a missing entry means that it was not set.
 * Reference counts start at 1 and delete nothing, so a test can read a released object as long as
 * its owner lives.
 */
#pragma once
// Recording fakes of the window layer's swatch services (layer manager, layered objects, layer
// worlds, the UI model manager, cursors, capture and window operations), of display models, of
// the swatch cameras, the shared light, the bake-job manager's camera fit, the managed
// cameras, the UI sounds and the editor model's swatch services.

#include "client/cameras/IManagedCamera.h"
#include "editor/model/ISwatchEditorModels.h"
#include "editor/ui/tests/FakeAnimNeighbours.h"
#include "editor/ui/tests/FakeWindows.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/lighting/ISharedLight.h"
#include "graphics/lighting/IThumbnailRenderer.h"
#include "graphics/world/IDisplayModel.h"
#include "ui/flash/IUISounds.h"
#include "ui/windows/IUISwatchLayer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace EditorUITest {

// Stores what is set on it and counts refreshes, transforms and recomputed bounds. The counts let
// a test notice a repeated call that leaves the stored value the same.
class FakeModel final : public IDisplayModel
{
public:
    int32_t AddRef() override { return ++mUses; }
    int32_t Release() override { return --mUses; }
    int32_t GetUseCount() override { return mUses; }
    uint32_t GetFlags() override { return mFlags; }
    // Changes only the given bits: with flags 5, turning bits 4 off leaves 1, and turning bits 2
    // on gives 7.
    void SetFlags(uint32_t bits, bool on) override { mFlags = on ? mFlags | bits : mFlags & ~bits; }
    void SetTransform(const Transform& transform) override
    {
        mTransform.Copy(transform);
        ++mTransformsSet;
    }
    void GetTransform(Transform& out) override { out.Copy(mTransform); }
    void SetScale(float scale) override { mScale = scale; }
    // The box is the minimum corner followed by the maximum corner; by default it is a cube from
    // -1 to 1 on each axis.
    bool GetBounds(float box[6]) override
    {
        std::copy(mBounds, mBounds + 6, box);
        return true;
    }
    void RecomputeBounds() override { ++mRecomputes; }
    cPropertyList* GetPropertyList() override { return mpList; }
    void Refresh() override { ++mRefreshes; }
    int32_t GetChannelCount() override { return mChannels; }
    // The channel is stored unsigned, so -1 would appear as 4294967295. The last argument is not
    // recorded.
    void StartState(int32_t channel, uint32_t state, float) override { mStates.push_back({uint32_t(channel), state}); }
    int32_t GetHandles(sModelHandle* handles, int32_t capacity) override
    {
        // Never writes more than the caller has room for: three handles with a capacity of 2 copy
        // and return 2.
        const int32_t count = std::min(capacity, int32_t(mHandles.size()));
        std::copy(mHandles.begin(), mHandles.begin() + count, handles);
        return count;
    }
    void GetHandleRange(const sModelHandle&, float& minimum, float& maximum) override
    {
        // Each handle reports the range 1 to 3, whose middle is 2. SetHandleValue does not clamp
        // to it, so a test sees exactly the value passed.
        minimum = 1.0f;
        maximum = 3.0f;
    }
    // Keyed by channel alone, so two handles with the same channel share one entry.
    void SetHandleValue(const sModelHandle& handle, float value) override { mHandleValues[handle.mChannel] = value; }
    void SetPainterSetting(uint8_t value) override { mPainterSetting = value; }
    uint32_t GetFirstField() override { return 0x5151; }
    void SetColour(const float rgba[4]) override { std::copy(rgba, rgba + 4, mColour); }
    void GetColour(float rgba[4]) override { std::copy(mColour, mColour + 4, rgba); }

    Zo::ResourceKey mKey;
    uint32_t mCreationFlags = 0;
    int32_t mUses = 1;
    uint32_t mFlags = 0;
    Transform mTransform;
    int mTransformsSet = 0;
    float mScale = 1.0f;
    float mBounds[6] = {-1, -1, -1, 1, 1, 1};
    int mRecomputes = 0;
    // Borrowed from the test through the manager; no reference is added, so the list must outlive
    // its use here.
    cPropertyList* mpList = nullptr;
    int mRefreshes = 0;
    int32_t mChannels = 0;
    std::vector<std::vector<uint32_t>> mStates;
    std::vector<sModelHandle> mHandles;
    std::map<uint32_t, float> mHandleValues;
    uint8_t mPainterSetting = 0;
    float mColour[4] = {1, 1, 1, 1};
    // Written by FakeLayerWorld::ShowModel and by nothing in the model itself.
    bool mShownInWorld = false;
};

// Makes models and owns them through unique_ptr, so their addresses stay valid as more are made.
class FakeModelManager final : public IUIModelManager
{
public:
    IDisplayModel* CreateModel(const Zo::ResourceKey& key, uint32_t flags) override
    {
        if (mFails)
            return nullptr;
        auto& model = mModels.emplace_back(std::make_unique<FakeModel>());
        model->mKey = key;
        model->mCreationFlags = flags;
        // With mReadyAtOnce off, a model starts with no flags; the test can set kFlagReady on it
        // later to act out the end of loading.
        model->mFlags = mReadyAtOnce ? IDisplayModel::kFlagReady : 0;
        // Taken at creation: changing the manager's list afterwards does not reach models already
        // made.
        model->mpList = mpList;
        return model.get();
    }
    void* GetEntry0() override { return this; }

    bool mFails = false;
    bool mReadyAtOnce = true;
    cPropertyList* mpList = nullptr;
    std::vector<std::unique_ptr<FakeModel>> mModels;
};

class FakeSwatchCamera final : public IUISwatchCamera
{
public:
    void GetViewportRect(int32_t rect[4]) override { std::copy(mRect, mRect + 4, rect); }
    void SetViewportRect(int32_t l, int32_t t, int32_t r, int32_t b) override
    {
        mRect[0] = l;
        mRect[1] = t;
        mRect[2] = r;
        mRect[3] = b;
    }
    void SetAspectRatio(float ratio) override { mAspect = ratio; }
    void GetAxes(float position[3], float up[3], float at[3], float right[3]) override
    {
        // Callers may pass null for the vectors they do not need, so each output is checked before
        // it is written.
        if (position)
            std::copy(mPosition, mPosition + 3, position);
        // The three directions come back as zero vectors; only the position carries a value a test
        // can check.
        for (float* out : {up, at, right})
            if (out)
                out[0] = out[1] = out[2] = 0;
    }
    int32_t mRect[4] = {0, 0, 0, 0};
    float mAspect = 0.0f;
    // Three different numbers, so that mixed-up components show.
    float mPosition[3] = {4, 5, 6};
};

// Collects the models, window and creature world it is given. All of them are borrowed: no counts
// are changed, so a test can check the references that the calling code takes itself.
class FakeLayeredObject final : public IUILayeredObject
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void SetWindow(IUIWindow* window, int32_t) override { mpWindow = window; }
    void SetSecondSetting(int32_t value) override { mSecond = value; }
    void SetLayerValue(int32_t value, int32_t) override { mLayerValue = value; }
    void SetVisible(bool visible) override { mVisible = visible; }
    void AddModel(IDisplayModel* model) override { mModels.push_back(model); }
    // Removes each entry equal to the model, including one added twice; a model that is not listed
    // is ignored.
    void RemoveModel(IDisplayModel* model) override { std::erase(mModels, model); }
    void RemoveAllModels() override { mModels.clear(); }
    IUISwatchCamera* GetCamera() override { return &mCamera; }
    IAnimWorld* GetCreatureWorld() override { return mpWorld; }
    void SetCreatureWorld(IAnimWorld* world) override { mpWorld = world; }

    int32_t mRefs = 1;
    IUIWindow* mpWindow = nullptr;
    // Starts at -1, as mLayerValue does, so a setting of 0 can be told from no call.
    int32_t mSecond = -1;
    int32_t mLayerValue = -1;
    bool mVisible = true;
    std::vector<IDisplayModel*> mModels;
    FakeSwatchCamera mCamera;
    IAnimWorld* mpWorld = nullptr;
};

// A world with its own model manager and camera, so models made here are not in the list of
// FakeSwatchLayer's manager.
class FakeLayerWorld final : public IUILayerWorld
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void Setup(uint32_t id, uint32_t, void*) override { mSetups.push_back(id); }
    void SetLayerValue(int32_t value) override { mLayerValue = value; }
    IUIModelManager* GetModelManager() override { return &mModelManager; }
    // Only the address matters: it is not null and differs for each world, so a test can check
    // which world was passed on.
    void* GetModelWorld() override { return &mModelWorldStandIn; }
    IUISwatchCamera* GetCamera() override { return &mCamera; }
    void AddRenderer(IAnimWorld* world, int32_t value, int32_t) override
    {
        mpRendered = world;
        mRendererValue = value;
    }
    // The cast is unchecked, so the model must be a non-null FakeModel, as those made by
    // FakeModelManager are.
    void ShowModel(IDisplayModel* model, bool show) override { static_cast<FakeModel*>(model)->mShownInWorld = show; }
    void SetWindow(IUIWindow* window) override { mpWindow = window; }
    void Shutdown() override { ++mShutdowns; }

    int32_t mRefs = 1;
    std::vector<uint32_t> mSetups;
    int32_t mLayerValue = -1;
    FakeModelManager mModelManager;
    int mModelWorldStandIn = 0;
    FakeSwatchCamera mCamera;
    IAnimWorld* mpRendered = nullptr;
    int32_t mRendererValue = 0;
    IUIWindow* mpWindow = nullptr;
    int mShutdowns = 0;
};

// Hands out raw pointers to objects it owns, so it must outlive the code that uses them.
class FakeSwatchLayer final : public IUISwatchLayer
{
public:
    void MoveToLayer(IUIWindow* window, int32_t layer) override { mLayers[window] = layer; }
    IUIModelManager* GetModelManager() override { return &mModelManager; }
    IUILayeredObject* CreateLayeredObject() override
    {
        return mObjects.emplace_back(std::make_unique<FakeLayeredObject>()).get();
    }
    // Only counted. The object stays in mObjects, where a test can still look at its final state.
    void RemoveLayeredObject(IUILayeredObject*) override { ++mObjectsRemoved; }
    IUILayerWorld* CreateLayerWorld() override
    {
        return mWorlds.emplace_back(std::make_unique<FakeLayerWorld>()).get();
    }
    bool RegisterCursor(uint32_t id, const char16_t* name, int32_t, int32_t, int32_t) override
    {
        // The name is copied into a string; registering an id again replaces its name.
        mCursors[id] = name;
        return true;
    }
    void UnregisterCursor(uint32_t id) override
    {
        mCursors.erase(id);
        // Recorded even for an id that was not registered, so the list shows each call while
        // mCursors shows what is left.
        mUnregistered.push_back(id);
    }
    void GetCursorPosition(float& x, float& y) override
    {
        x = mCursor[0];
        y = mCursor[1];
    }
    IUIWindow* GetWindowUnderCursor(int32_t) override { return mpUnder; }
    // Captures and releases share one log, so a test can check that they pair up: "capture 2",
    // then "release 2".
    void CaptureMouse(IUIWindow*, int32_t layer) override { mLog.push_back("capture " + std::to_string(layer)); }
    void ReleaseMouse(IUIWindow*, int32_t layer) override { mLog.push_back("release " + std::to_string(layer)); }
    bool GetMainWindowArea(float area[4]) override
    {
        std::copy(mMainArea, mMainArea + 4, area);
        return true;
    }
    bool GetScreenViewport(int32_t rect[4]) override
    {
        std::copy(mViewport, mViewport + 4, rect);
        return true;
    }
    IUIWindow* CreateWindow(IUIWindow* parent) override
    {
        auto& window = mMade.emplace_back(std::make_unique<FakeWindow>());
        window->mpParent = parent;
        return window.get();
    }
    IUIWindow* CreateImageWindow(const Zo::ResourceKey& image, IUIWindow* parent) override
    {
        // Returns before the key is recorded, so mImageWindowKeys lists only windows that were
        // really made.
        if (mNoImageWindows)
            return nullptr;
        mImageWindowKeys.push_back(image);
        // Goes through CreateWindow, so image windows and plain ones share mMade in order of
        // creation, and an index into mImageWindowKeys need not match one into mMade.
        return CreateWindow(parent);
    }
    cTexture* FindImageById(uint32_t, float& width, float& height) override
    {
        // The size is written even when mpImage is null, which it is by default, so only the
        // returned pointer tells whether an image was found.
        width = 10;
        height = 20;
        return mpImage;
    }
    cTexture* FindLayoutImage(IUILayout*, uint32_t imageId, float& width, float& height) override
    {
        // The id is recorded whether or not an image is set. The size of 30 by 12 differs from
        // FindImageById's 10 by 20, which shows which lookup was used.
        mLayoutImageIds.push_back(imageId);
        width = 30;
        height = 12;
        return mpLayoutImage;
    }
    void SetOpacity(IUIWindow* window, float opacity) override { mOpacity[window] = opacity; }
    void SetScale(IUIWindow* window, float scale) override { mScale[window] = scale; }
    void SetMaterialLine(IUIWindow* window, const char* line) override { mMaterial[window] = line; }
    bool SetImageKey(IUIWindow* window, const Zo::ResourceKey& key) override
    {
        mImageKeys[window] = key;
        return true;
    }
    void SetImage(IUIWindow* window, cTexture* image) override { mImages[window] = image; }
    bool SetStateImageKey(IUIWindow* window, int32_t state, const Zo::ResourceKey& key) override
    {
        // One map per window, keyed by state, so setting one state leaves the images of the others
        // alone.
        mStateImageKeys[window][state] = key;
        return true;
    }
    void SetCursor(IUIWindow* window, uint32_t id) override { mCursorOf[window] = id; }
    // A window counts as hidden only if the test put it in mHidden; its flags and its parents are
    // not looked at.
    bool IsHidden(IUIWindow* window) override { return mHidden.count(window) != 0; }
    bool IsWindowOrInside(IUIWindow* window, IUIWindow* other) override
    {
        // Climbs from the window through its parents, starting with itself, so a window is inside
        // itself. A null window or a null other gives false, and the parent chain must end in
        // null.
        for (IUIWindow* w = window; w; w = w->GetParent())
            if (w == other)
                return true;
        return false;
    }
    void AlignAfter(IUIWindow* window, IUIWindow* other, uint32_t) override
    {
        float area[4];
        float otherArea[4];
        window->GetArea(area);
        other->GetArea(otherArea);
        const float width = area[2] - area[0];
        // Moves the window so that its left edge meets the other's right edge, keeping its width,
        // top and bottom. A window at 10, 5, 40, 25 placed after one at 100, 0, 150, 20 is 30 wide
        // and ends at 150, 5, 180, 25.
        const float moved[4] = {otherArea[2], area[1], otherArea[2] + width, area[3]};
        window->SetArea(moved);
    }

    std::map<IUIWindow*, int32_t> mLayers;
    FakeModelManager mModelManager;
    std::vector<std::unique_ptr<FakeLayeredObject>> mObjects;
    int mObjectsRemoved = 0;
    std::vector<std::unique_ptr<FakeLayerWorld>> mWorlds;
    std::map<uint32_t, std::u16string> mCursors;
    std::vector<uint32_t> mUnregistered;
    float mCursor[2] = {0, 0};
    IUIWindow* mpUnder = nullptr;
    Log mLog;
    float mMainArea[4] = {0, 0, 1000, 800};
    int32_t mViewport[4] = {0, 0, 1000, 800};
    std::vector<std::unique_ptr<FakeWindow>> mMade;
    bool mNoImageWindows = false;
    std::vector<Zo::ResourceKey> mImageWindowKeys;
    cTexture* mpImage = nullptr;
    cTexture* mpLayoutImage = nullptr;
    std::vector<uint32_t> mLayoutImageIds;
    std::map<IUIWindow*, float> mOpacity;
    std::map<IUIWindow*, float> mScale;
    std::map<IUIWindow*, std::string> mMaterial;
    std::map<IUIWindow*, Zo::ResourceKey> mImageKeys;
    std::map<IUIWindow*, cTexture*> mImages;
    std::map<IUIWindow*, std::map<int32_t, Zo::ResourceKey>> mStateImageKeys;
    std::map<IUIWindow*, uint32_t> mCursorOf;
    std::set<IUIWindow*> mHidden;
};

// Ids and values go to two lists of equal length, so entry n of each belongs to the same call.
class FakeSounds final : public nAudio::IUISounds
{
public:
    void StartSound(uint32_t id, uint32_t value) override
    {
        mStarted.push_back(id);
        mValues.push_back(value);
    }
    // A fixed number that a test can look for in mValues when the code passes the current value on
    // to StartSound.
    uint32_t GetCurrentValue() override { return 5; }
    std::vector<uint32_t> mStarted;
    std::vector<uint32_t> mValues;
};

// Keeps two records: mLog for set-up calls and mFrames for placing the light and updating it.
// Order is known within each record but not between them.
class FakeLight final : public ISharedLight
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void PrepareA() override { mLog.push_back("prepareA"); }
    void PrepareB() override { mLog.push_back("prepareB"); }
    void SetMode(uint32_t mode) override { mLog.push_back("mode " + std::to_string(mode)); }
    void Setup(void*) override { mLog.push_back("setup"); }
    void SetModelManager(void*, int32_t) override { mLog.push_back("models"); }
    void SetKind(uint32_t kind) override
    {
        mKind = kind;
        // The log shows only that a kind was set; the number is in mKind.
        mLog.push_back("kind");
    }
    uint32_t GetKind() override { return mKind; }
    void Enable(bool on) override { mLog.push_back(on ? "enable" : "disable"); }
    void SetTarget(const float target[3], const float up[3]) override
    {
        mFrames.push_back({"target", target[0], target[1], target[2], up[0], up[1], up[2]});
    }
    // A position or an up vector uses the first three numbers and leaves the rest 0, while a
    // target entry fills all six with target and up.
    void SetPosition(const float p[3]) override { mFrames.push_back({"position", p[0], p[1], p[2], 0, 0, 0}); }
    void SetUp(const float up[3]) override { mFrames.push_back({"up", up[0], up[1], up[2], 0, 0, 0}); }
    // Logged among the placing calls, so a test can check that the update comes after them.
    void Update() override { mFrames.push_back({"update", 0, 0, 0, 0, 0, 0}); }
    void Shutdown() override { ++mShutdowns; }

    struct Frame
    {
        std::string what;
        float a, b, c, d, e, f;
    };
    int32_t mRefs = 1;
    uint32_t mKind = 0;
    Log mLog;
    std::vector<Frame> mFrames;
    int mShutdowns = 0;
};

class FakeBakeJobs final : public IThumbnailRenderer
{
public:
    bool RequestAmbientOcclusion(const AmbientOcclusionRequest&) override { return false; }
    void CancelPendingWork() override {}
    void FitCamera(const float box[6], IUISwatchCamera*, uint32_t setupId, float zoom, int32_t mode,
                   float aspect) override
    {
        // Of the box only the first number of each corner is kept, followed by setup id, zoom,
        // mode and aspect. The id becomes a float, which is exact only up to 16777216, so a test
        // should compare larger ids after the same conversion.
        mFits.push_back({box[0], box[3], float(setupId), zoom, float(mode), aspect});
    }
    std::vector<std::vector<float>> mFits;
};

// Counts activations and shutdowns and records each update time and control switch. The key and
// mouse calls all report that they handled the input, without recording it.
class FakeManagedCamera final : public IManagedCamera
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void SetName(const char* name) override { mName = name; }
    bool RegisterControllerFactory(uint32_t id, CameraControllerFactory) override
    {
        mControllerId = id;
        return true;
    }
    void Activate() override { ++mActivations; }
    bool HasView() override { return mHasView; }
    IViewer* GetViewer() override { return nullptr; }
    void Update(uint32_t ms) override { mUpdates.push_back(ms); }
    void SetControl(bool on) override { mControl.push_back(on); }
    bool HasController() override { return mHasController; }
    bool OnKeyDown(uint32_t, uint32_t) override { return true; }
    bool OnKeyUp(uint32_t, uint32_t) override { return true; }
    bool OnMouseDown(uint32_t, float, float, uint32_t) override { return true; }
    bool OnMouseUp(uint32_t, float, float, uint32_t) override { return true; }
    bool OnMouseMove(float, float, uint32_t) override { return true; }
    bool OnMouseWheel(int32_t, float, float, uint32_t) override { return true; }
    void Shutdown() override { ++mShutdowns; }

    int32_t mRefs = 1;
    std::string mName;
    uint32_t mControllerId = 0;
    int mActivations = 0;
    bool mHasView = true;
    bool mHasController = false;
    std::vector<uint32_t> mUpdates;
    // Keeps each switch in order, so turning control on and then off reads as true, false.
    std::vector<bool> mControl;
    int mShutdowns = 0;
};

class FakeManagedCameras final : public IManagedCameras
{
public:
    // Returns the same camera on each call and adds no reference, so its counts and lists add up
    // over all callers.
    IManagedCamera* CreateCamera() override { return &mCamera; }
    FakeManagedCamera mCamera;
};

class FakeEditorModels final : public ISwatchEditorModels
{
public:
    void ApplyPartDeformations(IDisplayModel*, void*, const Zo::ResourceKey& key) override { mDeformed.push_back(key); }
    bool GetEditorModelCentre(const Zo::ResourceKey&, float centre[3]) override
    {
        // The centre is written even when mHasModel is false, its default, so callers must go by
        // the return value and not by the numbers.
        std::copy(mCentre, mCentre + 3, centre);
        return mHasModel;
    }
    std::vector<Zo::ResourceKey> mDeformed;
    float mCentre[3] = {1, 2, 3};
    bool mHasModel = false;
};

} // namespace EditorUITest
