// Fuzz target: hint property lists made from the input (each property present or not, of its
// own type or another) go to the hint manager's loader; the hints then run frames on a clock,
// conditions and activations taken from the input. At most one hint may be on screen, and it
// must be the current one. Then a callout list made from the rest of the input goes to the
// callout manager's target search and placement, with aim points from the input.
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/shell/CallbackSystem.h"
#include "editor/ui/CalloutManager.h"
#include "editor/ui/HintManager.h"
#include "editor/ui/HintRecord.h"
#include "editor/ui/IHintConditionEvaluator.h"
#include "ui/windows/ICalloutLayer.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

#include <cmath>
#include <memory>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kListType = 0x00B1B104u;

// Hands out the input strictly front to back and never fails: once the bytes run out every read
// gives zero, so code below can read without checking. The loops that must end with the input ask
// More() instead. The bytes are borrowed, so the input has to outlive the reader.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    // The first byte ends up highest: 01 02 03 04 reads as 0x01020304. If only 01 02 are left, the
    // missing bytes count as zero and the result is 0x01020000.
    uint32_t Word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | Byte();
        return value;
    }
    // Takes the four bytes as the bit pattern of a float instead of converting a number, so NaN,
    // infinities and denormals can all come out. 3F 80 00 00 gives 1.0. The copy through memcpy
    // avoids reading an integer through a float pointer, which the language does not allow.
    float Float()
    {
        const uint32_t bits = Word();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    bool More() const { return mAt < mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

// Serves property lists from memory under the pair (instance, group). The map holds one reference
// to each list, taken in Make and given back in the destructor. The listed ids are kept apart from
// the lists, so an id can be listed twice or have no list at all.
class Manager : public IPropertyManager
{
public:
    ~Manager()
    {
        for (auto& entry : mLists)
            entry.second->Release();
    }
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        const auto it = mLists.find({instance, group});
        if (it == mLists.end())
            return false;
        // The caller receives a reference of its own and has to release it; the map's reference
        // stays. On a miss the output pointer is left untouched.
        list = it->second;
        list->AddRef();
        return true;
    }
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override
    {
        // Ids come back in the order they were added, duplicates included, whatever group is asked
        // for.
        instances = mListed;
        (void)group;
        return !instances.empty();
    }
    cPropertyList* Make(uint32_t instance, uint32_t group)
    {
        // The id is listed on every call, even when its list already exists. Two calls with the
        // same key therefore give two entries that share one list, and properties set the second
        // time land on top of the first. The returned pointer is borrowed from the map.
        mListed.push_back(instance);
        auto& slot = mLists[{instance, group}];
        if (!slot)
        {
            slot = new cPropertyList;
            slot->AddRef();
            slot->SetResourceKey({instance, kListType, group});
        }
        return slot;
    }
    // Lists an id that has no list.
    void ListMissing(uint32_t instance) { mListed.push_back(instance); }

private:
    std::map<std::pair<uint32_t, uint32_t>, cPropertyList*> mLists;
    std::vector<uint32_t> mListed;
};

class Evaluator : public IHintConditionEvaluator
{
public:
    // Only the lowest bit counts: with an even mask the odd ids are met, with an odd mask the even
    // ones. Id 5 is met under mask 0 and not under mask 1, so a new mask can flip every condition
    // between two frames.
    bool IsConditionMet(uint32_t id) override { return ((id ^ mMask) & 1) != 0; }
    uint32_t mMask = 0;
};

// Time stands still until the fuzz loop adds to mTime, so a run depends on the input and not on
// real time. No layout is ever created, and the hint manager has to cope with null.
class Clock : public IUILayouts
{
public:
    IUILayout* CreateLayout(const char*) override { return nullptr; }
    float GetUITime() override { return mTime; }
    float mTime = 0.0f;
};

// A window that only remembers its area. Its reference count is a constant because it lives as a
// member of a Box or of the Layer and goes away with it.
class Window final : public IUIWindow
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void GetArea(float area[4]) override { std::memcpy(area, mArea, sizeof mArea); }
    void SetArea(const float area[4]) override { std::memcpy(mArea, area, sizeof mArea); }
    void SetSize(float width, float height) override
    {
        // The area is left, top, right, bottom, and the top left corner stays put: {10, 20, ...}
        // resized to 30 by 40 becomes {10, 20, 40, 60}.
        mArea[2] = mArea[0] + width;
        mArea[3] = mArea[1] + height;
    }
    void SetFlag(uint32_t, bool) override {}
    void SetCaption(const std::u16string&) override {}
    void SetMaterial(IUIMaterial*) override {}
    void SetEventOwner(IUIWindowEvents*) override {}
    bool AddChild(IUIWindow*) override { return true; }
    bool RemoveChild(IUIWindow*) override { return true; }
    void RequestRedraw() override {}
    // Answers one interface id only, and only when the input marked the window as a control, so
    // both a successful and a failed cast occur.
    void* CastInterface(uint32_t id) override { return id == 0x8ED27E7A && mControl ? this : nullptr; }
    float mArea[4] = {0, 0, 0, 0};
    bool mControl = false;
};

// Counts references but never deletes itself: the Layer owns the box, and the pointer stays valid
// after the last Release.
class Box final : public ICalloutBox
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool Load(const Zo::ResourceKey&) override { return mLoadable; }
    void Open() override {}
    void Close() override {}
    IUIWindow* FindWindow(uint32_t id) override
    {
        return id == cCalloutManager::kBoxMainWindow ? &mMain : id == cCalloutManager::kArrowWindow ? &mArrow : nullptr;
    }
    void GetWindows(std::vector<IUIWindow*>& windows) override { windows = {&mMain, &mArrow}; }
    bool GetParentArea(float area[4]) override
    {
        std::memcpy(area, mParent, sizeof mParent);
        return true;
    }
    int32_t mRefs = 1;
    bool mLoadable = true;
    float mParent[4] = {0, 0, 800, 600};
    Window mMain;
    Window mArrow;
};

class Track final : public IUIInterpolator
{
public:
    explicit Track(float duration) : mDuration(duration) {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void Reset() override { mTime = 0.0f; }
    void Advance(float seconds) override { mTime += seconds; }
    // The small tolerance lets a track end when summed steps land a rounding error short of the
    // duration.
    bool IsRunning() override { return mTime < mDuration - 1e-6f; }
    float GetValue() override { return std::min(mTime / mDuration, 1.0f); }
    int32_t mRefs = 1;
    float mDuration;
    float mTime = 0.0f;
};

class Effect final : public IUIHighlightEffect
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void GetValues(float values[4]) override { std::copy(mValues, mValues + 4, values); }
    void SetValues(const float values[4]) override { std::copy(values, values + 4, mValues); }
    int32_t mRefs = 1;
    float mValues[4] = {0.4f, 0.5f, 0.6f, 0.7f};
    std::u16string mText;
};

// Stands in for the screen and owns each box, effect and track it creates until it is destroyed
// itself, so it must outlive the callout manager. Holding them through unique_ptr keeps the
// handed-out pointers valid when the vectors grow.
class Layer final : public ICalloutLayer
{
public:
    ICalloutBox* CreateCalloutBox(ICalloutBoxOwner*) override
    {
        // The load result and the starting area are copied from the layer at this moment; changing
        // the layer later does not reach boxes that already exist.
        mBoxes.push_back(std::make_unique<Box>());
        mBoxes.back()->mLoadable = mLoadable;
        std::memcpy(mBoxes.back()->mMain.mArea, mBoxArea, sizeof mBoxArea);
        return mBoxes.back().get();
    }
    IUIWindow* GetMainWindow() override { return &mMain; }
    IUIWindow* FindDescendant(IUIWindow*, uint32_t id, bool) override
    {
        // Ids 0 to 3 are the four windows, whatever parent is asked. The callout list below draws
        // its window ids from 0 to 5, so 4 and 5 exercise a target that is not found.
        return id < 4 ? &mWindows[id] : nullptr;
    }
    void SetRotation(IUIWindow*, float radians) override
    {
        // A NaN would come from placement arithmetic on degenerate areas or aim points. Infinite
        // angles are not caught here.
        if (std::isnan(radians))
            std::abort(); // an arrow turned by no angle
    }
    IUIWindow* GetCapture() override { return mCapture; }
    void SetCapture(IUIWindow* window) override { mCapture = window; }
    void ReleaseCapture(IUIWindow*) override { mCapture = nullptr; }
    // The point is ignored: window 0 is under every position, except during a capture, when
    // nothing is.
    IUIWindow* FindWindowAt(float, float) override { return mCapture ? nullptr : &mWindows[0]; }
    void ResendInput(const sUIMessage&) override {}
    IUIWindow* mCapture = nullptr;
    IUIHighlightEffect* CreateHighlightEffect(const std::u16string* text) override
    {
        mEffects.push_back(std::make_unique<Effect>());
        mEffects.back()->mText = text ? *text : u"(plain)";
        return mEffects.back().get();
    }
    void GetDescendants(IUIWindow* window, std::vector<IUIWindow*>& out) override
    {
        const auto it = mChildren.find(window);
        if (it != mChildren.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
    }
    // Looking up a window without an effect adds a null entry to the map and returns null.
    IUIHighlightEffect* GetWindowEffect(IUIWindow* window) override { return mWindowEffects[window]; }
    void SetWindowEffect(IUIWindow* window, IUIHighlightEffect* effect) override { mWindowEffects[window] = effect; }
    IUIHighlightEffect* GetEffectProperty(IUIWindow* window, uint32_t id) override { return mProperties[{window, id}]; }
    void SetEffectProperty(IUIWindow* window, uint32_t id, IUIHighlightEffect* effect) override
    {
        mProperties[{window, id}] = effect;
    }
    IUIInterpolator* CreateInterpolator(const char*, float easeIn, float easeOut, float duration) override
    {
        mTracks.push_back(std::make_unique<Track>(duration));
        // Kept in step with mTracks: entry i holds the easing of track i.
        mEases.push_back({easeIn, easeOut});
        return mTracks.back().get();
    }
    std::vector<std::unique_ptr<Track>> mTracks;
    std::vector<std::pair<float, float>> mEases;
    std::vector<std::unique_ptr<Effect>> mEffects;
    std::map<IUIWindow*, std::vector<IUIWindow*>> mChildren;
    std::map<IUIWindow*, IUIHighlightEffect*> mWindowEffects;
    std::map<std::pair<IUIWindow*, uint32_t>, IUIHighlightEffect*> mProperties;

    Window mMain;
    Window mWindows[4];
    float mBoxArea[4] = {0, 0, 100, 100};
    bool mLoadable = true;
    std::vector<std::unique_ptr<Box>> mBoxes;
};

// One property of any of a few types from the input.
void SetAny(Reader& in, cPropertyList* list, uint32_t id)
{
    // Input that has run out reads as kind 0, so the properties still to come are simply absent.
    const uint8_t kind = in.Byte();
    switch (kind % 8)
    {
    case 0: return; // absent
    case 1: list->SetProperty(id, ZoVariant(in.Float())); return;
    case 2: list->SetProperty(id, ZoVariant(int32_t(in.Word()))); return;
    case 3: list->SetProperty(id, ZoVariant(in.Word())); return;
    case 4: list->SetProperty(id, ZoVariant(in.Byte() != 0)); return;
    case 5: {
        // Braces fix the order of the three reads from left to right, so the same input always
        // builds the same key.
        ZoVariant::Key key{{in.Byte(), in.Word(), in.Byte()}};
        ZoVariant value;
        value.SetKey(key);
        list->SetProperty(id, value);
        return;
    }
    case 6: {
        // Between 0 and 11 keys; a count byte of 12 gives an empty array.
        std::vector<Zo::ResourceKey> keys(in.Byte() % 12);
        for (Zo::ResourceKey& key : keys)
            key = {in.Byte(), 0, 0};
        cPropertyList::SetArrayKey(list, id, uint32_t(keys.size()), keys.data());
        return;
    }
    // Kind 7 gives 0 to 7.5 in steps of 0.5: byte 5 becomes 2.5.
    default: {
        // A small float most of the time, so timings run out within the frames.
        list->SetProperty(id, ZoVariant(float(in.Byte() % 16) * 0.5f));
        return;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    Manager properties;
    IPropertyManager* previous = GetPropertyManager();
    // The property manager is global while this one is on the stack, so the previous one must be
    // back in place before the function returns; otherwise a dangling pointer would stay installed
    // for the next run.
    SetPropertyManager(&properties);

    // The order of this table is part of the input format: each hint's bytes are used up in this
    // sequence, so reordering it changes what saved inputs mean.
    const uint32_t ids[] = {kHintPropertyRequired,  kHintPropertyExcluded,         kHintPropertyDismiss,
                            kHintPropertyDelay,     kHintPropertyConfirmTime,      kHintPropertyDuration,
                            kHintPropertyPriority,  kHintPropertyIcon,             kHintPropertyTarget,
                            kHintPropertyKind,      kHintPropertyShowWhenDisabled, kHintPropertyAlternateLayout,
                            kHintPropertyTextColour};
    const uint32_t count = in.Byte() % 8;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Bit 7 lists an id without a list, from 100 up so that it cannot meet a real one. Bit 6
        // puts the hint under the shared id 1, so two such hints become one list that is listed
        // twice. Otherwise hint i gets id 10 + i.
        const uint8_t flags = in.Byte();
        if (flags & 0x80)
        {
            properties.ListMissing(100 + i);
            continue;
        }
        cPropertyList* list = properties.Make(flags & 0x40 ? 1 : 10 + i, kHintGroup);
        for (const uint32_t id : ids)
            SetAny(in, list, id);
    }

    Clock clock;
    Evaluator evaluator;
    auto* manager = new HintManager;
    manager->AddRef();
    manager->Init(&clock);
    if (in.Byte() & 1)
        manager->PushConditionEvaluator(&evaluator);
    // More() is asked once per frame, so the last frame may finish on zero bytes.
    for (int frame = 0; frame < 64 && in.More(); ++frame)
    {
        // One byte drives both time and action: the low five bits move the clock by quarters, the
        // high three pick the call. 0x2C moves it by 12 * 0.25 = 3.0 and activates a hint; 0, 6
        // and 7 in the high bits only let time pass.
        const uint8_t step = in.Byte();
        clock.mTime += float(step % 32) * 0.25f;
        evaluator.mMask = in.Byte();
        switch (step >> 5)
        {
        // Hints are made with ids 10 to 16 at most, so 17 is never known, and lower ids may be
        // missing too.
        case 1: manager->ActivateHint(in.Byte() % 2 ? 1 : 10 + in.Byte() % 8); break;
        case 2: manager->DeactivateHint(10 + in.Byte() % 8, in.Byte() & 1); break;
        case 3: manager->HideCurrentHint(in.Byte() & 1, in.Byte() & 2); break;
        case 4: manager->SetHintsEnabled(in.Byte() & 1, in.Byte() & 2); break;
        case 5: manager->ResetHints(); break;
        default: break;
        }
        manager->Update();
        int32_t onScreen = 0;
        // The test relies on the order of the state enum: every state in which a hint is visible
        // has to lie between these two.
        for (const HintRecord* hint : manager->GetHints())
            if (hint->mState >= kHintFadingIn && hint->mState <= kHintFadingOutExpired)
            {
                ++onScreen;
                if (hint != manager->GetCurrentHint())
                    std::abort(); // a hint on screen that is not the current one
            }
        // Two different visible records would already have failed the check above, so this one
        // catches the same record appearing twice in the manager's list.
        if (onScreen > 1)
            std::abort();
    }
    // Clock and evaluator are still alive here, as the manager was given pointers to both.
    manager->Shutdown();
    manager->Release();

    // A callout list from the rest of the input, its target among four windows.
    static const bool started = CallbackSystem::Init();
    (void)started;
    Layer layer;
    for (Window& window : layer.mWindows)
    {
        // A signed byte times 4 gives -512 to 508, so windows can lie partly or wholly outside the
        // 800 by 600 parent area. The sizes added below are 0 to 255, so these areas may be empty
        // but never inverted.
        const float x = float(int8_t(in.Byte())) * 4.0f;
        const float y = float(int8_t(in.Byte())) * 4.0f;
        const float area[4] = {x, y, x + float(in.Byte()), y + float(in.Byte())};
        window.SetArea(area);
        window.mControl = in.Byte() & 1;
    }
    // One value in eight makes the box fail to load, and so does input that has run out, since it
    // reads as 0.
    layer.mLoadable = (in.Byte() & 7) != 0;
    // Instance and group must match the ones passed to QueueCallout, or the callout would not find
    // this list.
    cPropertyList* callout = properties.Make(0x77, 0x4066);
    for (const uint32_t id : {cCalloutManager::kPropertySearchRoot, cCalloutManager::kPropertyTarget,
                              cCalloutManager::kPropertySecondRule, cCalloutManager::kPropertyHighlights,
                              cCalloutManager::kPropertyHighlightDescendants, cCalloutManager::kPropertyWinProcWindow,
                              cCalloutManager::kPropertyHorizontal, cCalloutManager::kPropertyVertical,
                              cCalloutManager::kPropertyText})
    {
        // Remainder 0 leaves the property out, 1 sets a single window id, 2 an array of up to five
        // ids, and 3 a value of any kind, which may have the wrong type.
        const uint8_t kind = in.Byte();
        if (kind % 4 == 1)
            callout->SetProperty(id, ZoVariant(uint32_t(in.Byte() % 6)));
        else if (kind % 4 == 2)
        {
            std::vector<uint32_t> windows(in.Byte() % 6);
            for (uint32_t& window : windows)
                window = in.Byte() % 6;
            ZoVariant array;
            array.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, windows.data(), 4,
                         uint32_t(windows.size()));
            callout->SetProperty(id, array);
        }
        else if (kind % 4 == 3)
            SetAny(in, callout, id);
    }
    auto* callouts = new cCalloutManager;
    callouts->AddRef();
    callouts->Init(&layer, nullptr);
    // Bits 0 and 1 fix x and y at -1, bit 2 fixes y at 50 unless bit 1 is set, bit 3 passes window
    // 0 and bit 4 a callback. A fixed coordinate uses no input: aim 5 gives x = -1 and y = 50
    // without reading a byte, while aim 0 reads eight.
    const uint8_t aim = in.Byte();
    const float x = aim & 1 ? -1.0f : in.Float();
    const float y = aim & 2 ? -1.0f : (aim & 4 ? 50.0f : in.Float());
    // The plus turns the lambda into a plain function pointer; without it the conditional has no
    // common type with nullptr.
    callouts->QueueCallout(0x77, 0, 0x4066, nullptr, aim & 8 ? &layer.mWindows[0] : nullptr, x, y, 0.0f,
                           aim & 16 ? +[](cPropertyList*) { return 2u; } : nullptr);
    // No real timer runs, so the steps are called by hand in their order: take the callout from
    // the queue, show it, then animate.
    callouts->ProcessQueue(false);
    callouts->OnShowTimer();
    for (int frame = 0; frame < 4 && in.More(); ++frame)
    {
        // Raw floats this time, so a window can move to a NaN, infinite or inverted area while the
        // callout is animated. The NaN check in SetRotation watches the result.
        const float area[4] = {in.Float(), in.Float(), in.Float(), in.Float()};
        layer.mWindows[in.Byte() % 4].SetArea(area);
        callouts->OnAnimTimer(25);
    }
    // The callout manager is taken down while the layer and the property lists still exist; the
    // lists lose the map's references only when the function returns, after the previous property
    // manager is back.
    callouts->Shutdown();
    callouts->ClearQueue();
    callouts->Release();
    SetPropertyManager(previous);
    return 0;
}
