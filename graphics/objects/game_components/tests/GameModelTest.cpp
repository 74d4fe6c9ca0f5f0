/*
 * Runs a game model component against two fakes, one for the model code and one for the
 * surrounding effects, and reads what it did from their log and fields. The fixture installs the
 * fakes and holds the description; a test fills the description, calls Make, which builds the
 * split set and the child effects, and then Start and Update. The component reaches the model code
 * through the pointer given to SetGameModelWorlds, so the fake has to stay in place until the
 * component is released. Further tests check the stored form across two versions and the script
 * lines that fill a description.
 */
#include "GameComponentsFixture.h"

#include "graphics/objects/game_components/GameModelComponent.h"
#include "graphics/objects/game_components/GameModelDescription.h"
#include "graphics/objects/game_components/SplitController.h"

#include "graphics/mesh/cut/MeshCutter.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

using namespace GameComponents;
using GameComponentsTest::EffectScript;

namespace
{

// The model code as a log of calls; one world (0x77), models numbered from 1.
class RecordingWorlds final : public IGameModelWorlds
{
public:
    // Bit 70 is for ids that have no place in a 64-bit mask. The component has to drop them, since
    // shifting a 64-bit value by 70 is undefined.
    int32_t GetTagBit(uint32_t id) override { return id == 0x73CB32C9 ? 5 : id == 0x0FEB8DF2 ? 9 : 70; }
    // Just id 0 has a world. Its address serves as a handle, and nothing is read through it here.
    void* GetWorld(uint32_t id) override { return id == 0 ? &mWorld : nullptr; }
    Model CreateModel(void*, uint32_t instance, uint32_t group, int32_t mode) override
    {
        mLog.push_back("create " + std::to_string(instance) + " " + std::to_string(group) + " mode " +
                       std::to_string(mode));
        // The count itself becomes the handle, 1 for the first model, so it is not null and Name
        // can turn it back into a number. Nothing may dereference it.
        return reinterpret_cast<Model>(uintptr_t(++mModels));
    }
    // Null by default: the component finds no existing model and has to create one.
    Model FindModel(void*, const float*, float, uint32_t, uint32_t) override { return mFound; }
    void ReleaseModel(void*, Model model) override { mLog.push_back("release " + Name(model)); }
    bool IsShared(Model) override { return false; }
    void SetVisible(void*, Model model, bool visible) override
    {
        mLog.push_back(std::string(visible ? "show " : "hide ") + Name(model));
    }
    bool IsLoaded(Model) override { return mLoaded; }
    float GetDiagonal(Model) override { return mDiagonal; }
    // Keeps the last placement only, and of its colour just the first channel, so check the values
    // right after the update in question.
    void SetPlacement(Model, const Transform& transform, const float color[3], float alpha) override
    {
        mScale = transform.mScale;
        mColor[0] = color[0];
        mAlpha = alpha;
    }
    void SetGroups(Model, uint64_t bits) override { mGroups = bits; }
    void SetOptions(Model, uint32_t options, uint8_t pick) override { mOptions = options, mPick = pick; }
    void SetCutter(Model, OV::MeshCutter* cutter, OV::PlacementSet*) override { mCutter = cutter != nullptr; }
    // The returned number is the channel's length, 3 for the one a test picks and 0 for others.
    // The component scales its modulator's curve by it.
    float DriveChannel(Model, uint32_t channel) override { return channel == mChannel ? 3.0f : 0.0f; }
    void SetChannel(Model, uint32_t, float value) override { mChannelValues.push_back(value); }
    void SetAttachedObject(Model, Zo::COM::IRefCount* object) override { mAttached = object; }
    void SendMessage(uint32_t id, Model model) override { mLog.push_back("message " + std::to_string(id) + " " + Name(model)); }

    static std::string Name(Model model) { return std::to_string(uintptr_t(model)); }

    int mWorld = 0;
    uintptr_t mModels = 0;
    Model mFound = nullptr;
    bool mLoaded = true, mCutter = false;
    float mDiagonal = 4.0f, mScale = 0.0f, mColor[3] = {}, mAlpha = 0.0f;
    uint64_t mGroups = 0;
    uint32_t mOptions = 0, mChannel = 0;
    uint8_t mPick = 0;
    std::vector<float> mChannelValues;
    Zo::COM::IRefCount* mAttached = nullptr;
    std::vector<std::string> mLog;
};

// Splitters by index and children that record their calls.
class Effects final : public IGameModelEffects
{
public:
    // An index without a splitter gives null. The splitters belong to the fixture, which releases
    // them.
    const cSplitterDescription* FindSplitter(int32_t index) override
    {
        return index >= 0 && size_t(index) < mSplitters.size() ? mSplitters[size_t(index)] : nullptr;
    }
    Plexa::IComponent* CreateChild(int32_t index, const Plexa::EffectParams* parameters) override
    {
        // The child's split controller takes the pieces through parameter 5.
        auto* controller = static_cast<cSplitController*>(CreateSplitController(&mControllerDescription));
        controller->Attach(nullptr, nullptr, parameters);
        // This is a plain pointer for the test to look at, with no reference taken. The creation
        // reference goes to the caller, so the entry is good only while the model keeps the child.
        mChildren.push_back({index, controller});
        return controller;
    }
    std::vector<cSplitterDescription*> mSplitters;
    cSplitControllerDescription mControllerDescription;
    std::vector<std::pair<int32_t, cSplitController*>> mChildren;
};

// Installs the fakes for one test and takes them out again. The releasing is done in the
// destructor's body, while the fakes and descriptions are still alive as members.
class GameModelRun : public ::testing::Test
{
protected:
    GameModelRun()
    {
        SetGameModelWorlds(&mWorlds);
        InitGameModelType(true);
        // Both descriptions are members and not heap objects, so the fixture holds a reference on
        // each that keeps the count from reaching zero when a component lets go.
        mDescription.AddRef();
        mEffects.mControllerDescription.AddRef();
    }
    ~GameModelRun() override
    {
        // The model goes first, since letting it go may still call the fake model code and use the
        // splitters.
        if (mModel)
            mModel->Release();
        for (cSplitterDescription* s : mEffects.mSplitters)
            s->Release();
        InitGameModelType(false);
        SetGameModelWorlds(nullptr);
    }
    // Fill mDescription and mEffects beforehand: the key, the split set and the children are
    // settled by the time this returns. Starting is left to the test.
    cGameModelComponent& Make(const Plexa::EffectParams* parameters = nullptr)
    {
        mModel = static_cast<cGameModelComponent*>(CreateGameModelComponent(&mDescription, 0));
        // Has to precede Attach, which looks up splitters and creates child effects through it.
        mModel->SetEffects(&mEffects);
        mModel->Attach(nullptr, nullptr, parameters);
        return *mModel;
    }
    // The new splitter's index is its place in mSplitters, so the first call makes index 0. The
    // list holds the reference taken here until the destructor drops it.
    cSplitterDescription* Splitter(int32_t kind)
    {
        auto* s = new cSplitterDescription;
        s->AddRef();
        s->mKernel.mKind = kind;
        s->mKernel.mBase.mValues[0] = 1.0f;
        s->mKernel.mBase.mValues[3] = 0.5f;
        mEffects.mSplitters.push_back(s);
        return s;
    }
    RecordingWorlds mWorlds;
    Effects mEffects;
    cGameModelDescription mDescription;
    cGameModelComponent* mModel = nullptr;
};

TEST_F(GameModelRun, StartsItsModelAndTakesTheGroupBits)
{
    mDescription.mModelInstance = 11;
    mDescription.mModelGroup = 22;
    mDescription.mGroups = {0x0FEB8DF2, 0x12345678}; // "skin", and an id past 64 bits
    mDescription.mOptions = 0x9;
    mDescription.mPickLevel = 3;
    mDescription.mFlags = cGameModelDescription::kFlagFixedSize | cGameModelDescription::kFlagNoAttachments;
    mDescription.mSize = 2.0f;
    cGameModelComponent& model = Make();
    model.Start(0);
    ASSERT_TRUE(model.IsActive());
    // The model starts out hidden and is shown by an update once it reports being loaded.
    EXPECT_EQ(mWorlds.mLog, (std::vector<std::string>{"create 11 22 mode 9", "hide 1"}));
    // Bit 9 comes from the first listed group. Bit 5 belongs to 0x73CB32C9, an id the description
    // doesn't list, so the component adds it on its own. The second listed id maps to 70 and
    // leaves no bit.
    EXPECT_EQ(mWorlds.mGroups, (uint64_t(1) << 5) | (uint64_t(1) << 9));
    EXPECT_EQ(mWorlds.mOptions, 0x9u);
    EXPECT_EQ(mWorlds.mPick, 3);
    EXPECT_EQ(model.Size(), 0.5f); // 2 over the diagonal 4
    model.Update(0.1f, 0.0f, nullptr);
    EXPECT_EQ(mWorlds.mLog.back(), "show 1"); // loaded
}

TEST_F(GameModelRun, AModelOfNoSizeKeepsAFixedSize)
{
    mDescription.mFlags = cGameModelDescription::kFlagFixedSize;
    // A fixed size is divided by the model's diagonal, and a diagonal of 0 would make it infinite;
    // the scale is expected to be 1 instead.
    mWorlds.mDiagonal = 0.0f;
    cGameModelComponent& model = Make();
    model.Start(0);
    EXPECT_EQ(model.Size(), 1.0f);
}

TEST_F(GameModelRun, AKeyInUseDoesNotRestart)
{
    mDescription.mModelInstance = 1;
    mDescription.mModelGroup = 2;
    cGameModelComponent& model = Make();
    model.Start(0);
    // The same key is accepted but changes neither the restart count nor the number of models
    // made.
    const int32_t same[2] = {1, 2};
    EXPECT_TRUE(model.SetIntParam(6, same, 2));
    EXPECT_EQ(model.Restarts(), 1u);
    EXPECT_EQ(mWorlds.mModels, 1u);
    // A single value replaces the instance and leaves the group at 2.
    const int32_t other[1] = {7};
    EXPECT_TRUE(model.SetIntParam(6, other, 1));
    EXPECT_EQ(model.Restarts(), 2u);
    EXPECT_EQ(model.KeyInstance(), 7u);
    EXPECT_EQ(model.KeyGroup(), 2u);
    // Entries 0 and 1 are the create and hide of the first start. The old model is hidden and
    // released before its successor is made.
    EXPECT_EQ(mWorlds.mLog[2], "hide 1");
    EXPECT_EQ(mWorlds.mLog[3], "release 1");
    EXPECT_EQ(mWorlds.mLog[4], "create 7 2 mode 1");
}

TEST_F(GameModelRun, ColourAndRangesNeedTheirValues)
{
    mDescription.mColor = {0.5f, 1.0f, 1.0f};
    mDescription.mAlpha = 0.5f;
    cGameModelComponent& model = Make();
    const float two[2] = {0.1f, 0.2f};
    EXPECT_FALSE(model.SetFloatParam(5, two, 2)); // three values or none
    EXPECT_FALSE(model.SetFloatParam(257, two, 2));
    // The refused calls left the description's colour in place.
    EXPECT_EQ(model.Color()[0], 0.5f);
    const float rgb[3] = {2.0f, 0.5f, 1.0f};
    EXPECT_TRUE(model.SetFloatParam(5, rgb, 3));
    EXPECT_EQ(model.Color()[0], 1.0f);
    EXPECT_EQ(model.Color()[1], 0.5f);
    const float half[1] = {0.5f};
    EXPECT_TRUE(model.SetFloatParam(4, half, 1));
    // The parameter multiplies the description's alpha: 0.5 * 0.5 = 0.25.
    EXPECT_EQ(model.Alpha(), 0.25f);
    // Two triples, for blend 0 and blend 1, with scale second and alpha third in each. The
    // update's second argument, 0.5, lies midway between them.
    const float ranges[6] = {0, 1, 1, 0, 3, 0};
    EXPECT_TRUE(model.SetFloatParam(257, ranges, 6));
    model.Start(0);
    model.Update(0.0f, 0.5f, nullptr);
    EXPECT_EQ(mWorlds.mScale, 2.0f);   // scale 1 to 3 at 0.5
    EXPECT_EQ(mWorlds.mAlpha, 0.125f); // alpha 1 to 0 at 0.5, times 0.25
}

TEST_F(GameModelRun, TheCreationParametersGiveTheKey)
{
    Plexa::EffectParams parameters;
    const int32_t key[2] = {40, 50};
    // Parameter 6 given at creation sets the key in the same order as SetIntParam does later,
    // instance first. It is in place before any Start.
    parameters.SetInts(6, key, 2);
    cGameModelComponent& model = Make(&parameters);
    EXPECT_EQ(model.KeyInstance(), 40u);
    EXPECT_EQ(model.KeyGroup(), 50u);
}

TEST_F(GameModelRun, AFilterBeforeAnySplitterEntersTheSplitSetFirst)
{
    Splitter(SplitKernel::kPlane);
    Splitter(SplitKernel::kSphere);
    GameModelSplit filter;
    filter.mMode = GameModelSplit::kFilter;
    // mIndex counts the splitter lines written before the filter, which fixes the filter's place
    // among the splitters.
    filter.mIndex = 0;
    filter.mPieces = {1};
    GameModelSplit later = filter;
    later.mIndex = 1; // written after one splitter line
    mDescription.mSplits = {filter, later};
    mDescription.mSplitters = {{0, 2, 3}, {1, 0, 4}};
    cGameModelComponent& model = Make();
    // Make has filled the set already, without a Start. The order comes out as filter 0, splitter
    // 0, filter 1, splitter 1.
    const std::vector<OV::MeshCutter*>& set = model.SplitSet();
    ASSERT_EQ(set.size(), 4u);
    // The filter of index 1 waits for splitter 1; the one of index 0 goes in ahead of splitter 0.
    EXPECT_NE(dynamic_cast<OV::MeshListSelector*>(set[0]), nullptr);
    EXPECT_EQ(dynamic_cast<OV::MeshListSelector*>(set[1]), nullptr);
    EXPECT_NE(dynamic_cast<OV::MeshListSelector*>(set[2]), nullptr);
    EXPECT_EQ(dynamic_cast<OV::MeshListSelector*>(set[3]), nullptr);
    model.Start(0);
    EXPECT_TRUE(mWorlds.mCutter);
}

TEST_F(GameModelRun, ControlSplitsHandTheirPiecesToChildEffects)
{
    // A control split gives its pieces to a child effect, here the one with index 4, while a
    // static split has the model place the piece itself.
    GameModelSplit control;
    control.mMode = GameModelSplit::kControl;
    control.mIndex = 4;
    control.mPieces = {0, 3};
    GameModelSplit fixed;
    fixed.mMode = GameModelSplit::kStatic;
    fixed.mPieces = {1};
    mDescription.mSplits = {control, fixed};
    cGameModelComponent& model = Make();
    ASSERT_EQ(mEffects.mChildren.size(), 1u);
    EXPECT_EQ(mEffects.mChildren[0].first, 4);
    cSplitController* child = mEffects.mChildren[0].second;
    ASSERT_NE(child->Source(), nullptr);
    EXPECT_EQ(child->Pieces().size(), 2u);
    ASSERT_NE(model.Pieces(), nullptr);
    // The pools are indexed by piece number. Static piece 1 is placed as soon as the model is
    // attached; piece 3 is checked after the start, which also starts the child that holds it.
    EXPECT_EQ(model.Pieces()->Placements()->mPools[1].LiveCount(), 1); // the static piece
    model.Start(0);
    EXPECT_TRUE(child->IsActive());
    EXPECT_EQ(model.Pieces()->Placements()->mPools[3].LiveCount(), 1);
    // While a piece is held the model keeps running even when its child has stopped.
    child->Stop(0);
    model.Update(0.1f, 0.0f, nullptr);
    EXPECT_TRUE(model.IsActive());
    model.Stop(0);
    model.Detach();
}

TEST_F(GameModelRun, Version7NeverSendsItsMessage)
{
    // WriteBytes and ReadBytes look the type up by number in the registry, so it has to be
    // registered first.
    RegisterGameEffectComponents();
    cGameModelDescription d;
    // 0xC0 adds bits the reader doesn't keep; the version 8 read returns the message flag alone.
    d.mFlags = cGameModelDescription::kFlagMessage | 0xC0;
    d.mMessage = 99;
    d.mModulators.resize(1);
    d.mModulators[0].mCurve = {0.0f, 1.0f};
    d.mSplitters = {{2, 1, 3}};
    GameModelSplit split;
    split.mMode = GameModelSplit::kStatic;
    split.mPieces = {4, 2};
    split.mOrigin[1] = 5.0f;
    d.mSplits = {split};
    d.mGroups = {7};
    std::vector<uint8_t> bytes = GameComponentsTest::WriteBytes(37, d);
    // Flags to world 36, modulator 4 + 8 + 4 + 8 + 4 + 4 + 4 + 1, splitter 4 + 6, split 4 + 1 +
    // 4 + 2 + 4 + 36 + 12 + 4 + 8 + 12, groups 4 + 4, options 4, pick 1, set 1, message 4.
    ASSERT_EQ(bytes.size(), 36u + 37 + 10 + 87 + 8 + 10);
    auto* v8 = dynamic_cast<cGameModelDescription*>(GameComponentsTest::ReadBytes(37, bytes, 8));
    ASSERT_NE(v8, nullptr);
    EXPECT_EQ(v8->mFlags, cGameModelDescription::kFlagMessage);
    EXPECT_EQ(v8->mMessage, 99u);
    EXPECT_EQ(v8->mModulators.at(0).mCurve, d.mModulators[0].mCurve);
    EXPECT_EQ(v8->mSplitters.at(0).mPieces, 3);
    EXPECT_EQ(v8->mSplits.at(0).mPieces, split.mPieces);
    EXPECT_EQ(v8->mSplits.at(0).mOrigin[1], 5.0f);
    EXPECT_EQ(v8->mGroups, d.mGroups);
    v8->Release();
    // The message id is the last field and version 7 has none, so dropping its 4 bytes turns the
    // 188 bytes into 184 in that version's form.
    bytes.resize(bytes.size() - 4);
    auto* v7 = dynamic_cast<cGameModelDescription*>(GameComponentsTest::ReadBytes(37, bytes, 7));
    ASSERT_NE(v7, nullptr);
    // The stored flags still have the message bit set. The version 7 read clears it, as there is
    // no id to send, and that is what keeps the run below silent.
    EXPECT_EQ(v7->mFlags, 0u);
    EXPECT_EQ(v7->mMessage, 0u);
    mDescription = *v7;
    v7->Release();
    cGameModelComponent& model = Make();
    model.Start(0);
    model.Update(0.1f, 0.0f, nullptr);
    model.Stop(0);
    for (const std::string& call : mWorlds.mLog)
        EXPECT_EQ(call.find("message"), std::string::npos) << call;
}

TEST_F(GameModelRun, ModulatorsDriveTheirChannels)
{
    // The fake and the modulator have to agree on this id, or DriveChannel returns 0 and the curve
    // has no length to scale.
    mWorlds.mChannel = Zo::StdC::FNV1HashString8NoCase("walk");
    Plexa::ModelModulator m;
    m.mCurve = {0.0f, 1.0f};
    // Equal ends fix the period at 2 seconds, so a step of 0.5 lands at 0.25 of the curve.
    m.mPeriodRange[0] = m.mPeriodRange[1] = 2.0f;
    m.mParameterId = mWorlds.mChannel;
    mDescription.mModulators = {m};
    cGameModelComponent& model = Make();
    model.Start(0);
    model.Update(0.5f, 0.0f, nullptr);
    ASSERT_EQ(model.ChannelLengths(), (std::vector<float>{3.0f}));
    ASSERT_EQ(mWorlds.mChannelValues.size(), 1u);
    EXPECT_FLOAT_EQ(mWorlds.mChannelValues[0], 0.75f); // 3 x curve(0.25)
}

TEST_F(EffectScript, GameModelLinesFillTheDescription)
{
    // The splitter is defined first because the model's splitter line refers to it by name. Being
    // the first, it has index 0.
    mLineParser->ParseLine("splitter cut");
    mLineParser->ParseLine("type plane");
    mLineParser->ParseLine("end");
    const cGameModelDescription* d = Define<cGameModelDescription>(
        "gameModel", "m",
        {"split filter 1 2", "name 0x00000010!0x00000020 -message 0x00000033 -overrideSet 2", "size 3 -fixed", "groups skin 12",
         "options visible alphaSort", "pickLevel meshCluster", "splitter cut binary preferBest",
         "split static 4 -offset (1, 0, 0) -scale 2 -origin (0, 1, 0)", "animate 0 1 -length 2 1 -channel Walk -single",
         "persist true"});
    ASSERT_NE(d, nullptr);
    // In the name line the group stands before the exclamation mark and the instance after it.
    EXPECT_EQ(d->mModelInstance, 0x20u);
    EXPECT_EQ(d->mModelGroup, 0x10u);
    EXPECT_EQ(d->mMessage, 0x33u);
    EXPECT_EQ(d->mOverrideSet, 2);
    EXPECT_EQ(d->mFlags, cGameModelDescription::kFlagMessage | cGameModelDescription::kFlagFixedSize |
                             cGameModelDescription::kFlagPersist);
    // The group name skin is turned into its id, while 12 is taken as the number it is.
    EXPECT_EQ(d->mGroups, (std::vector<uint32_t>{0x0FEB8DF2, 12}));
    // visible is bit 0 and alphaSort bit 10, 0x401 together.
    EXPECT_EQ(d->mOptions, (1u << 0) | (1u << 10));
    EXPECT_EQ(d->mPickLevel, 3);
    ASSERT_EQ(d->mSplitters.size(), 1u);
    EXPECT_EQ(d->mSplitters[0].mIndex, 0);
    // preferBest is stored as side 2, and binary gives 2 pieces.
    EXPECT_EQ(d->mSplitters[0].mSide, 2);
    EXPECT_EQ(d->mSplitters[0].mPieces, 2);
    ASSERT_EQ(d->mSplits.size(), 2u);
    EXPECT_EQ(d->mSplits[0].mIndex, 0); // written before any splitter
    EXPECT_EQ(d->mSplits[0].mPieces, (std::set<uint32_t>{1, 2}));
    // offset (1, 0, 0), scale 2, then the origin scaled: (1, 2, 0).
    EXPECT_EQ(d->mSplits[1].mTransform.mPosition[0], 1.0f);
    EXPECT_EQ(d->mSplits[1].mTransform.mPosition[1], 2.0f);
    EXPECT_EQ(d->mSplits[1].mOrigin[1], 1.0f);
    ASSERT_EQ(d->mModulators.size(), 1u);
    // The two length values are a middle and a spread: 2 - 1 = 1 up to 2 + 1 = 3.
    EXPECT_EQ(d->mModulators[0].mPeriodRange[0], 1.0f);
    EXPECT_EQ(d->mModulators[0].mPeriodRange[1], 3.0f);
    EXPECT_EQ(d->mModulators[0].mWrapMode, 2);
    // The hash ignores case, so Walk in the script matches walk.
    EXPECT_EQ(d->mModulators[0].mParameterId, Zo::StdC::FNV1HashString8NoCase("walk"));
    // meshCluster names a pick level and not an option, so the options line has to fail.
    EXPECT_NE(DefinitionError("gameModel", "bad", {"options meshCluster"}), "");
    // An unknown group name is an error and isn't skipped, so a misspelt group shows up when the
    // script is parsed.
    EXPECT_NE(DefinitionError("gameModel", "bad2", {"groups nothing"}), "");
}

} // namespace
