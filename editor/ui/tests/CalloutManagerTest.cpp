// The callout manager: the queue shown one callout at a time, the target search, the box's
// placement, the arrow aimed at the target and following it, switching callouts off, failed
// loads, and the three timers on the frame processor.

#include "editor/ui/CalloutManager.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "app/script/config/ConfigManager.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeWindows.h"
#include "ui/flash/IUISounds.h"

#include <array>
#include <cmath>

using namespace EditorUITest;

namespace {

using Area = std::array<float, 4>;
// An area is left, top, right, bottom, in the order of the fake window's mArea.
void Place(FakeWindow* window, Area area) { std::copy(area.begin(), area.end(), window->mArea); }
Area AreaOf(const FakeWindow* window) { return {window->mArea[0], window->mArea[1], window->mArea[2], window->mArea[3]}; }

constexpr uint32_t kGroup = 0x40660000;

// A callout box that counts its calls and has two windows, the main one and the arrow. Its
// reference count is only a number: Release never deletes, since FakeLayer owns the boxes, and so
// tests can still look at a box after the manager has let it go.
class FakeBox final : public ICalloutBox
{
public:
    FakeBox(ICalloutBoxOwner* owner, bool loadable) : mOwner(owner), mLoadable(loadable)
    {
        Place(&mMain, {0, 0, 100, 100});
        Place(&mArrow, {0, 0, 20, 10});
    }
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool Load(const Zo::ResourceKey& key) override
    {
        // The key is kept even when the load is set to fail, so the request can be checked either
        // way.
        mKey = key;
        return mLoadable;
    }
    void Open() override { ++mOpens; }
    void Close() override { ++mCloses; }
    IUIWindow* FindWindow(uint32_t id) override
    {
        return id == cCalloutManager::kBoxMainWindow ? &mMain : id == cCalloutManager::kArrowWindow ? &mArrow : nullptr;
    }
    void GetWindows(std::vector<IUIWindow*>& windows) override { windows = {&mMain, &mArrow}; }
    bool GetParentArea(float area[4]) override
    {
        // With a 100 x 100 box this parent gives the default place (800 - 100) x 0.5 = 350 and
        // (600 - 100) x 0.5 = 250.
        const float parent[4] = {0, 0, 800, 600};
        std::copy(parent, parent + 4, area);
        return true;
    }
    ICalloutBoxOwner* mOwner;
    bool mLoadable;
    int32_t mRefs = 1;
    Zo::ResourceKey mKey{};
    int mOpens = 0;
    int mCloses = 0;
    FakeWindow mMain;
    FakeWindow mArrow;
};

// A track without easing, so that the expected positions can be worked out by plain proportion:
// 0.1 s into 0.2 s gives 0.5. Time moves only through Advance, and Reset starts it over.
class Track final : public IUIInterpolator
{
public:
    explicit Track(float duration) : mDuration(duration) {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void Reset() override { mTime = 0.0f; }
    void Advance(float seconds) override { mTime += seconds; }
    // The tolerance absorbs float rounding: eight steps of 0.025 may add up to slightly less than
    // 0.2, and the track would otherwise run one tick too long.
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
    // Four different start values, so that a pulse that mixes up its channels is noticed.
    float mValues[4] = {0.4f, 0.5f, 0.6f, 0.7f};
    std::u16string mText;
};

// Stands for the window layer: it makes and owns the boxes, tracks and effects, answers searches
// from a flat map and records what the manager asks for. The objects are held by unique_ptr, so
// the raw pointers given out stay valid while the vectors grow.
class FakeLayer : public ICalloutLayer
{
public:
    ICalloutBox* CreateCalloutBox(ICalloutBoxOwner* owner) override
    {
        // The number of boxes made so far picks the entry, starting over at the end: with {false,
        // true} the first box fails to load and the second loads. An empty list lets them all
        // load.
        mBoxes.push_back(std::make_unique<FakeBox>(owner, mLoadable.empty() || mLoadable[mBoxes.size() % mLoadable.size()]));
        return mBoxes.back().get();
    }
    IUIWindow* GetMainWindow() override { return &mMain; }
    IUIWindow* FindDescendant(IUIWindow* root, uint32_t id, bool secondRule) override
    {
        // Notes the id, the rule, and whether the search began at the main window; the rule has no
        // influence on what is found here.
        mSearches.push_back({id, secondRule ? 1u : 0u, root == &mMain ? 1u : 0u});
        const auto it = mWindows.find(id);
        return it == mWindows.end() ? nullptr : it->second.get();
    }
    void SetRotation(IUIWindow*, float radians) override { mRotations.push_back(radians); }
    IUIWindow* GetCapture() override { return mCapture; }
    void SetCapture(IUIWindow* window) override { mCapture = window; }
    void ReleaseCapture(IUIWindow* window) override
    {
        // Only the holder can give the pointer up; a release by another window changes nothing.
        if (mCapture == window)
            mCapture = nullptr;
    }
    // The place is ignored: a test sets mUnder to say what the pointer is over.
    IUIWindow* FindWindowAt(float, float) override { return mUnder; }
    void ResendInput(const sUIMessage& message) override { mResent.push_back(message.mType); }
    IUIWindow* mCapture = nullptr;
    IUIWindow* mUnder = nullptr;
    std::vector<uint32_t> mResent;
    IUIHighlightEffect* CreateHighlightEffect(const std::u16string* text) override
    {
        mEffects.push_back(std::make_unique<Effect>());
        // A null text is recorded as "(plain)", so an effect without text can be told from one
        // with an empty text.
        mEffects.back()->mText = text ? *text : u"(plain)";
        return mEffects.back().get();
    }
    void GetDescendants(IUIWindow* window, std::vector<IUIWindow*>& out) override
    {
        // Only the windows entered in mChildren are added, without the window itself; the manager
        // has to add that on its own.
        const auto it = mChildren.find(window);
        if (it != mChildren.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
    }
    // A window without an entry answers null, as the map creates an empty one on first access.
    IUIHighlightEffect* GetWindowEffect(IUIWindow* window) override { return mWindowEffects[window]; }
    void SetWindowEffect(IUIWindow* window, IUIHighlightEffect* effect) override { mWindowEffects[window] = effect; }
    IUIHighlightEffect* GetEffectProperty(IUIWindow* window, uint32_t id) override { return mProperties[{window, id}]; }
    void SetEffectProperty(IUIWindow* window, uint32_t id, IUIHighlightEffect* effect) override
    {
        mProperties[{window, id}] = effect;
    }
    IUIInterpolator* CreateInterpolator(const char*, float easeIn, float easeOut, float duration) override
    {
        // Tracks are kept in the order of creation, which the pulse test relies on to match each
        // with its duration.
        mTracks.push_back(std::make_unique<Track>(duration));
        mEases.push_back({easeIn, easeOut});
        return mTracks.back().get();
    }
    std::vector<std::unique_ptr<Track>> mTracks;
    std::vector<std::pair<float, float>> mEases;
    std::vector<std::unique_ptr<Effect>> mEffects;
    std::map<IUIWindow*, std::vector<IUIWindow*>> mChildren;
    std::map<IUIWindow*, IUIHighlightEffect*> mWindowEffects;
    std::map<std::pair<IUIWindow*, uint32_t>, IUIHighlightEffect*> mProperties;

    FakeWindow* Add(uint32_t id, Area area)
    {
        // Adding an id again destroys the earlier window, so pointers to that one must no longer
        // be used.
        mWindows[id] = std::make_unique<FakeWindow>();
        Place(mWindows[id].get(), area);
        return mWindows[id].get();
    }
    FakeWindow mMain;
    std::map<uint32_t, std::unique_ptr<FakeWindow>> mWindows;
    std::vector<std::unique_ptr<FakeBox>> mBoxes;
    std::vector<bool> mLoadable;
    std::vector<std::vector<uint32_t>> mSearches;
    std::vector<float> mRotations;
};

class Sounds : public nAudio::IUISounds
{
public:
    void StartSound(uint32_t id, uint32_t value) override
    {
        mSounds.push_back(id);
        mValues.push_back(value);
    }
    // A recognisable value, to show that the manager passes the current value on when it starts a
    // sound.
    uint32_t GetCurrentValue() override { return 0x77; }
    std::vector<uint32_t> mValues;
    std::vector<uint32_t> mSounds;
};

class Closed : public ICalloutCloseListener
{
public:
    void OnCalloutClosed() override { ++mCount; }
    int mCount = 0;
};

class Config : public ConfigManager
{
public:
    // Only the callouts option can be switched by a test; other options read as 1.
    int32_t GetOption(uint32_t id) override { return id == cCalloutManager::kOptionCallouts ? mCallouts : 1; }
    int32_t mCallouts = 1;
};

class CalloutManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The callback system has to exist before the manager, whose timers are registered with
        // its frame processor.
        CallbackSystem::Init();
        mPreviousProperties = GetPropertyManager();
        SetPropertyManager(&mProperties);
        mConfig = new Config;
        SetConfigManager(mConfig);
        mManager = new cCalloutManager;
        mManager->AddRef();
        mManager->Init(&mLayer, &mSounds);
    }
    void TearDown() override
    {
        // The manager is shut down, emptied and released while the fakes, the configuration and
        // the callback system are still there; the callback system goes last.
        mManager->Shutdown();
        mManager->ClearQueue();
        mManager->Release();
        SetConfigManager(nullptr);
        mConfig->Release();
        SetPropertyManager(mPreviousProperties);
        CallbackSystem::Shutdown();
    }
    void Frame(uint32_t ms)
    {
        // The clock moves first, and then the frame processor runs once. The tests therefore step
        // the 25 ms arrow timer with one Frame(25) per tick.
        mClock.AdvanceMilliseconds(ms);
        CallbackSystem::GetFrameProcessor()->Process();
    }
    void Queue(uint32_t instance, float x, float y, ICalloutCloseListener* onClose = nullptr)
    {
        // Coordinates of (-1, -1) make the manager look for the target named in the property list;
        // the other tests give a point and no search takes place.
        mManager->QueueCallout(instance, 0, kGroup, onClose, nullptr, x, y, 0.0f, nullptr);
    }

    Zo::Time::cManualClock mClock;
    // Installs the manual clock for the lifetime of the fixture, so time passes only in Frame. It
    // comes after mClock, which it refers to.
    Zo::Time::cScopedClock mScope{mClock};
    IPropertyManager* mPreviousProperties = nullptr;
    ListingPropertyManager mProperties;
    Config* mConfig = nullptr;
    ServerInPlace mServer;
    FakeLayer mLayer;
    Sounds mSounds;
    cCalloutManager* mManager = nullptr;
};

TEST_F(CalloutManagerTest, ShowsQueuedCalloutsOneAfterTheOther)
{
    Closed first;
    Queue(0x11, 300, 300, &first);
    Queue(0x22, 300, 300);
    EXPECT_TRUE(mManager->GetQueueTimer().IsRegistered());
    Frame(1);
    ASSERT_EQ(mLayer.mBoxes.size(), 1u);
    EXPECT_EQ(mLayer.mBoxes[0]->mKey, (Zo::ResourceKey{0x11, 0, kGroup}));
    EXPECT_EQ(mLayer.mBoxes[0]->mOpens, 1);
    EXPECT_EQ(mSounds.mSounds, (std::vector<uint32_t>{0x2C1B3216}));
    EXPECT_EQ(mSounds.mValues, (std::vector<uint32_t>{0x77})); // on the current voice
    EXPECT_TRUE(mManager->GetCurrent().mShown);
    // A callout stays in the queue while it is shown, so both requests are still counted; it
    // leaves when it is closed.
    EXPECT_EQ(mManager->GetQueue().size(), 2u);
    Frame(5); // nothing more while the first is up
    EXPECT_EQ(mLayer.mBoxes.size(), 1u);
    // The player dismisses the box: the next queue step closes it and shows the second.
    mLayer.mBoxes[0]->mOwner->OnCalloutBoxClosed(mLayer.mBoxes[0].get());
    // The dismissal only marks the callout. The closing, the listener's call and the next callout
    // all come with this queue step.
    Frame(1);
    EXPECT_EQ(first.mCount, 1);
    EXPECT_EQ(mLayer.mBoxes[0]->mCloses, 1);
    ASSERT_EQ(mLayer.mBoxes.size(), 2u);
    EXPECT_EQ(mLayer.mBoxes[1]->mKey.mInstance, 0x22u);
    EXPECT_EQ(mManager->GetQueue().size(), 1u);
}

TEST_F(CalloutManagerTest, ExplicitCoordinatesShowWithoutATargetSearch)
{
    Queue(0x11, 300, 200);
    Frame(1);
    // The point was given, so no window is looked for.
    EXPECT_TRUE(mLayer.mSearches.empty());
    ASSERT_TRUE(mManager->GetCurrent().mShown);
    EXPECT_EQ(mManager->GetCurrent().mpArrow, &mLayer.mBoxes[0]->mArrow);
    EXPECT_FALSE(mLayer.mBoxes[0]->mArrow.mFlags & 1);
    // Placed in the middle of its 800 x 600 parent by default.
    EXPECT_EQ(AreaOf(&mLayer.mBoxes[0]->mMain), (Area{350, 250, 450, 350}));
    // The box's windows carry the manager's procedure.
    EXPECT_EQ(mLayer.mBoxes[0]->mMain.mProcedures, (std::vector<IUIWinProc*>{mManager->GetWindowProcedure()}));
    EXPECT_TRUE(mManager->GetShowTimer().IsRegistered());
}

TEST_F(CalloutManagerTest, FindsTheTargetAndItsHighlightsFromTheList)
{
    cPropertyList* list = mProperties.Make(0x11, kGroup);
    SetUInt32(list, cCalloutManager::kPropertyTarget, 0x500);
    SetBool(list, cCalloutManager::kPropertySecondRule, true);
    SetBool(list, cCalloutManager::kPropertyHighlightDescendants, false);
    // The placements count from the far edge: 0 gives x = (800 - 100) x (1 - 0) = 700, and 1 gives
    // y = (600 - 100) x (1 - 1) = 0.
    list->SetProperty(cCalloutManager::kPropertyHorizontal, ZoVariant(0.0f)); // right edge
    list->SetProperty(cCalloutManager::kPropertyVertical, ZoVariant(1.0f));   // top
    FakeWindow* target = mLayer.Add(0x500, {400, 300, 440, 340});
    // As a control the target is also watched by the manager's procedure, so that its command can
    // close the callout.
    target->mIsControl = true;
    Queue(0x11, -1, -1);
    Frame(1);
    const CalloutRequest& current = mManager->GetCurrent();
    ASSERT_TRUE(current.mShown);
    EXPECT_EQ(mLayer.mSearches[0], (std::vector<uint32_t>{0x500, 1, 1}));
    EXPECT_EQ(current.mpTarget, target);
    // The aim point is the target's centre: (400 + 440) / 2 = 420 and (300 + 340) / 2 = 320.
    EXPECT_FLOAT_EQ(current.mX, 420.0f);
    EXPECT_FLOAT_EQ(current.mY, 320.0f);
    EXPECT_EQ(current.mHighlightWindows, (std::vector<IUIWindow*>{target}));
    EXPECT_FALSE(current.mHighlightDescendants);
    EXPECT_EQ(current.mpTargetWinProc, target);
    EXPECT_EQ(target->mProcedures, (std::vector<IUIWinProc*>{mManager->GetWindowProcedure()}));
    EXPECT_EQ(AreaOf(&mLayer.mBoxes[0]->mMain), (Area{700, 0, 800, 100}));
}

TEST_F(CalloutManagerTest, TheArrowAimsAtTheTargetsEdgeAndFollowsIt)
{
    FakeWindow* target = mLayer.Add(0x500, {400, 300, 440, 340});
    cPropertyList* list = mProperties.Make(0x11, kGroup);
    SetUInt32(list, cCalloutManager::kPropertyTarget, 0x500);
    // An unsigned value where a float is expected must be ignored, not converted: a converted 0
    // would send the box to the right edge.
    SetUInt32(list, cCalloutManager::kPropertyHorizontal, 0); // wrong type: centred
    Queue(0x11, -1, -1);
    Frame(1);
    FakeBox& box = *mLayer.mBoxes[0];
    Place(&box.mMain, {0, 0, 100, 100}); // the box's centre at (50, 50)
    Frame(500);
    // The arrow shows at the box's centre and flies out to its rest point in 0.2 s (linear
    // tracks here); the rest point was worked out by a script of the walk (20 x 10 arrow,
    // target grown by 1).
    EXPECT_TRUE(box.mArrow.mFlags & 1);
    // The arrow starts centred on the box: 50 - 20 / 2 = 40 and 50 - 10 / 2 = 45.
    EXPECT_EQ(AreaOf(&box.mArrow), (Area{40, 45, 60, 55}));
    ASSERT_EQ(mLayer.mRotations.size(), 1u);
    // The angle of the line from the box's centre (50, 50) to the target's centre (420, 320):
    // atan2(270, 370) = 0.6304.
    EXPECT_NEAR(mLayer.mRotations[0], 0.630401f, 1e-5f);
    EXPECT_TRUE(mManager->GetAnimTimer().IsRegistered());
    // Four ticks make 0.1 s, half of the 0.2 s way out, so the arrow stands midway between start
    // and rest point.
    for (int tick = 0; tick < 4; ++tick)
        Frame(25);
    EXPECT_NEAR(box.mArrow.mArea[0], 40.0f + (378.797f - 40.0f) * 0.5f, 0.01f);
    EXPECT_NEAR(box.mArrow.mArea[1], 45.0f + (292.230f - 45.0f) * 0.5f, 0.01f);
    for (int tick = 0; tick < 4; ++tick)
        Frame(25);
    EXPECT_NEAR(box.mArrow.mArea[0], 378.797f, 0.01f);
    EXPECT_NEAR(box.mArrow.mArea[1], 292.230f, 0.01f);
    // The target moves: the arrow aims again and, 25 ms into its way back, stands 0.625 units
    // (20 x 25 / 800) behind the new rest point.
    Place(target, {0, 400, 40, 440});
    Frame(25);
    EXPECT_NEAR(box.mArrow.mArea[0], 12.7337f, 0.01f);
    EXPECT_NEAR(box.mArrow.mArea[1], 381.2848f, 0.01f);
    ASSERT_EQ(mLayer.mRotations.size(), 2u);
    // The target's centre is now (20, 420), so the angle is atan2(370, -30) = 1.6517, a little
    // past straight down.
    EXPECT_NEAR(mLayer.mRotations[1], 1.651700f, 1e-5f);
}

TEST_F(CalloutManagerTest, TheArrowCyclesAndTheHighlightPulses)
{
    Queue(0x11, 300, 300);
    Frame(1);
    FakeBox& box = *mLayer.mBoxes[0];
    Frame(500);
    ASSERT_EQ(mLayer.mTracks.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // In order: the arrow's way out, its way back, and the pulse going down and up.
        EXPECT_FLOAT_EQ(mLayer.mTracks[i]->mDuration, (std::array<float, 4>{0.2f, 0.8f, 0.16f, 0.48f})[i]);
        EXPECT_EQ(mLayer.mEases[i], (std::pair<float, float>{0.0f, 0.1f}));
    }
    Effect* effect = mLayer.mEffects.at(0).get(); // start values 0.4, 0.5, 0.6, 0.7
    for (int tick = 0; tick < 8; ++tick) // out to the rest point
        Frame(25);
    // The down track lasts 160 ms but ends on a tick: six ticks give 150, the seventh 175. That
    // leaves 225 ms of the 480 ms up track, or 0.46875.
    for (int tick = 0; tick < 16; ++tick) // 400 ms back: the pulse went down in 175 ms and up for 225
        Frame(25);
    // The up track leads from the effect's start value to 1, here 0.4 + 0.46875 x 0.6 = 0.68125.
    EXPECT_NEAR(effect->mValues[0], 0.4f + 0.46875f * 0.6f, 1e-4f);
    EXPECT_NEAR(effect->mValues[3], 0.7f + 0.46875f * 0.3f, 1e-4f);
    EXPECT_EQ(mSounds.mSounds.size(), 1u); // the open sound only
    // These 400 ms complete the 800 ms way back, and only there does the cycle sound play.
    for (int tick = 0; tick < 16; ++tick) // the way back ends: the cycle sound, and out again
        Frame(25);
    EXPECT_EQ(mSounds.mSounds.back(), 0x1104B3ABu);
    EXPECT_EQ(mSounds.mSounds.size(), 2u);
    EXPECT_TRUE(box.mArrow.mFlags & 1);
    mManager->ClearQueue();
    // Closing has to stop the animation timer as well, or it would go on moving an arrow whose box
    // is gone.
    EXPECT_FALSE(mManager->GetAnimTimer().IsRegistered());
}

TEST_F(CalloutManagerTest, AnAimPointAtTheBoxCentreKeepsTheArrow)
{
    Queue(0x11, 400, 300); // the centre of the box once placed
    Frame(1);
    FakeBox& box = *mLayer.mBoxes[0];
    ASSERT_EQ(AreaOf(&box.mMain), (Area{350, 250, 450, 350}));
    // An area that no placement would produce, so that any move of the arrow shows.
    Place(&box.mArrow, {5, 6, 25, 16});
    Frame(500);
    EXPECT_EQ(AreaOf(&box.mArrow), (Area{5, 6, 25, 16}));
    EXPECT_TRUE(mLayer.mRotations.empty());
    // The box's centre and the aim point coincide, so the direction has length 0. Normalising it
    // would divide by zero and leave NaN in the request.
    EXPECT_FALSE(std::isnan(mManager->GetCurrent().mDirX));
}

TEST_F(CalloutManagerTest, SwitchingCalloutsOffDropsTheQueueOnTheNextOptionsMessage)
{
    Closed closed;
    Queue(0x11, 300, 300, &closed);
    Queue(0x22, 300, 300, &closed);
    Frame(1);
    mServer->Send(cCalloutManager::kMsgOptionsChanged, nullptr);
    // The message alone drops nothing; the manager reads the option again and finds callouts still
    // on.
    EXPECT_EQ(mManager->GetQueue().size(), 2u); // still on
    mConfig->mCallouts = 0;
    mServer->Send(cCalloutManager::kMsgOptionsChanged, nullptr);
    EXPECT_TRUE(mManager->GetQueue().empty());
    // Both listeners are told, also that of the second callout, which was never shown.
    EXPECT_EQ(closed.mCount, 2);
    EXPECT_EQ(mLayer.mBoxes[0]->mCloses, 1);
    EXPECT_FALSE(mManager->GetCurrent().mShown);
    EXPECT_FALSE(mManager->GetShowTimer().IsRegistered());
}

TEST_F(CalloutManagerTest, AFailedLoadClosesAndSkipsTheRequest)
{
    // The first box fails to load, the second succeeds.
    mLayer.mLoadable = {false, true};
    Closed closed;
    Queue(0x11, 300, 300, &closed);
    Queue(0x22, 300, 300);
    Frame(1);
    // A callout that could not be shown still reports its close, so a listener waiting for it is
    // not left hanging. The same queue step then goes on to the next request.
    EXPECT_EQ(closed.mCount, 1);
    ASSERT_EQ(mLayer.mBoxes.size(), 2u);
    EXPECT_EQ(mLayer.mBoxes[0]->mOpens, 0);
    EXPECT_EQ(mLayer.mBoxes[1]->mOpens, 1);
    EXPECT_EQ(mManager->GetQueue().size(), 1u);
    EXPECT_EQ(mManager->GetCurrent().mKey.mInstance, 0x22u);
}

TEST_F(CalloutManagerTest, TimersRunOnTheFrameProcessorAndStopAtClose)
{
    struct Case
    {
        const Callback* mTimer;
        int32_t mPeriod;
    };
    for (const Case& c : {Case{&mManager->GetShowTimer(), 500}, Case{&mManager->GetAnimTimer(), 25},
                          Case{&mManager->GetQueueTimer(), 1}})
    {
        // The periods are in milliseconds, and they explain the steps used throughout: Frame(1)
        // shows a callout, Frame(500) its arrow, Frame(25) moves the arrow.
        EXPECT_EQ(c.mTimer->GetPeriod(), c.mPeriod);
        EXPECT_EQ(c.mTimer->GetProcessor(), kCallbackProcessorFrame);
    }
    FakeWindow* target = mLayer.Add(0x500, {400, 300, 440, 340});
    target->mIsControl = true;
    SetUInt32(mProperties.Make(0x11, kGroup), cCalloutManager::kPropertyTarget, 0x500);
    Queue(0x11, -1, -1);
    Frame(1);
    // The show timer fires here and starts the animation timer, so both can be seen to stop at the
    // close.
    Frame(500);
    EXPECT_TRUE(mManager->GetAnimTimer().IsRegistered());
    // The target's command closes the callout.
    sUIMessage command;
    command.mType = cCalloutManager::kWindowMessageCommand;
    command.mpWindow = target;
    // The command is watched, not consumed: false lets the target go on to handle it itself.
    EXPECT_FALSE(mManager->GetWindowProcedure()->HandleUIMessage(target, command));
    EXPECT_FALSE(mManager->GetShowTimer().IsRegistered());
    EXPECT_FALSE(mManager->GetAnimTimer().IsRegistered());
    EXPECT_TRUE(mManager->GetQueue().empty());
    EXPECT_EQ(mLayer.mBoxes[0]->mCloses, 1);
}

TEST_F(CalloutManagerTest, TheTargetHoldsThePointerOnlyWhileItIsUnderIt)
{
    FakeWindow* target = mLayer.Add(0x500, {400, 300, 440, 340});
    target->mIsControl = true;
    SetUInt32(mProperties.Make(0x11, kGroup), cCalloutManager::kPropertyTarget, 0x500);
    Queue(0x11, -1, -1);
    Frame(1);
    FakeWindow* box = &mLayer.mBoxes[0]->mMain;
    IUIWinProc* procedure = mManager->GetWindowProcedure();
    sUIMessage press;
    press.mType = 6;
    // A press on the box while the pointer is over the target: the target takes the pointer.
    mLayer.mUnder = target;
    press.mpWindow = box;
    // Handled means that the pointer's holder changed; the message is then sent again, so that it
    // reaches the window that should have it.
    EXPECT_TRUE(procedure->HandleUIMessage(box, press));
    EXPECT_EQ(mLayer.mCapture, target);
    // The target, holding it, sees the pointer elsewhere: it lets go.
    mLayer.mUnder = box;
    press.mType = 7;
    press.mpWindow = target;
    EXPECT_TRUE(procedure->HandleUIMessage(target, press));
    EXPECT_EQ(mLayer.mCapture, nullptr);
    // One resend for each change of holder, in order.
    EXPECT_EQ(mLayer.mResent, (std::vector<uint32_t>{6, 7}));
    // Nothing to change: not handled.
    press.mpWindow = box;
    // The pointer is over the box and the target holds nothing, so the message goes its normal
    // way.
    EXPECT_FALSE(procedure->HandleUIMessage(box, press));
    press.mType = 9;
    mLayer.mUnder = target;
    // Type 9 is not among the messages that move the capture, so even with the pointer over the
    // target nothing is taken or resent.
    EXPECT_FALSE(procedure->HandleUIMessage(box, press));
    EXPECT_EQ(mLayer.mResent.size(), 2u);
}

TEST_F(CalloutManagerTest, HighlightsTheTargetsWhileTheCalloutIsUp)
{
    FakeWindow* target = mLayer.Add(0x500, {400, 300, 440, 340});
    FakeWindow* extra = mLayer.Add(0x501, {0, 0, 10, 10});
    FakeWindow child;
    // The list does not mention descendants, so this child also checks that they are highlighted
    // by default.
    mLayer.mChildren[target] = {&child};
    cPropertyList* list = mProperties.Make(0x11, kGroup);
    SetUInt32(list, cCalloutManager::kPropertyTarget, 0x500);
    const std::vector<uint32_t> extras{0x501};
    ZoVariant array;
    // The further windows to highlight come as an array of ids, here with one element of 4 bytes.
    array.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, extras.data(), 4, 1);
    list->SetProperty(cCalloutManager::kPropertyHighlights, array);
    const std::u16string text = u"Click here";
    ZoVariant textValue;
    textValue.SetString16(&text);
    list->SetProperty(cCalloutManager::kPropertyText, textValue);
    Effect before;
    // This window already has an effect, which the highlight must set aside and later give back.
    mLayer.mWindowEffects[extra] = &before;
    Queue(0x11, -1, -1);
    Frame(1);
    Frame(500);
    ASSERT_EQ(mLayer.mEffects.size(), 1u);
    Effect* effect = mLayer.mEffects[0].get();
    EXPECT_EQ(effect->mText, u"Click here");
    EXPECT_EQ(mManager->GetHighlight(), effect);
    // Target, descendant and extra window share one effect, so a single pulse drives them all.
    for (IUIWindow* window : {static_cast<IUIWindow*>(target), static_cast<IUIWindow*>(&child),
                              static_cast<IUIWindow*>(extra)})
        EXPECT_EQ(mLayer.mWindowEffects[window], effect);
    // The earlier effect is kept as a property on the window itself, from where the close takes it
    // back.
    EXPECT_EQ((mLayer.mProperties[{extra, cCalloutManager::kPropertyEffectBefore}]), &before);
    // The manager has raised the effect from its start values to 1 in all four channels; the pulse
    // later moves between the two.
    EXPECT_EQ(std::vector<float>(effect->mValues, effect->mValues + 4), (std::vector<float>{1, 1, 1, 1}));
    mManager->ClearQueue();
    // The window with an earlier effect gets it back; those that had none return to null.
    EXPECT_EQ(mLayer.mWindowEffects[extra], &before);
    EXPECT_EQ(mLayer.mWindowEffects[target], nullptr);
    EXPECT_EQ(mLayer.mWindowEffects[&child], nullptr);
    // The note of which effect the manager put on is cleared too, so the window carries no pointer
    // to a finished highlight.
    EXPECT_EQ((mLayer.mProperties[{extra, cCalloutManager::kPropertyEffectPut}]), nullptr);
}

TEST_F(CalloutManagerTest, CastsAnswerTheManagerAndItsProcedure)
{
    // Cast answers with an untyped address, so the procedure is first converted to the interface.
    // With several bases, the address of the object and that of its interface can differ.
    void* procedure = static_cast<IUIWinProc*>(mManager->GetWindowProcedure());
    EXPECT_EQ(mManager->Cast(0x0615D289), mManager);
    EXPECT_EQ(mManager->Cast(0x2F009DD0), procedure);
    EXPECT_EQ(mManager->Cast(0xEE3F516E), procedure);
    // An id that the manager does not know answers null.
    EXPECT_EQ(mManager->Cast(0x889CDBFF), nullptr);
}

} // namespace
