/*
 * Lets creature code of the editor UI run against objects whose answers a test sets in public
 * fields and whose calls it reads back from logs. FakeAnimWorlds finds a world by name, the world
 * makes and owns its creatures, and FakeCreatureTools makes and owns the records that are bound to
 * those creatures. Reference counts are plain numbers that start at 1, and reaching zero deletes
 * nothing, so a test can still inspect an object after its release. NeighboursInPlace must be
 * created before a test changes the neighbours, since it saves what it finds at that moment.
 */
#pragma once
// Recording fakes of the creature animation runtime, the editor tools' records and chooser and
// the bake pipeline's creature builder, and a scope that puts the editor UI's neighbours back.

#include "animation/runtime/startup/IEditorAnimWorlds.h"
#include "bake/IEditorCreatureBuilder.h"
#include "editor/ui/IEditorCreatureRecords.h"
#include "editor/ui/EditorUINeighbours.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace EditorUITest {

using Log = std::vector<std::string>;

// Answers from fields the test sets. It is a member of its creature, so a pointer from
// GetAnimState lasts only as long as that creature.
class FakeAnimState final : public IAnimState
{
public:
    bool GeneralQuery(const void*) override { return mBusy; }
    // True only for ids the test put in mPlayable; with the list empty, no id is playable.
    bool QueryById(uint32_t id) override { return std::count(mPlayable.begin(), mPlayable.end(), id) != 0; }
    int32_t CurrentPlayState() override { return mPlayState; }
    void ActivateAnimation(int32_t index) override { mActivated = index; }

    bool mBusy = false;
    std::vector<uint32_t> mPlayable;
    int32_t mPlayState = 0;
    int32_t mActivated = -1;
};

// Keeps calls as text in mLog in the order they came, while speeds and end times go to lists of
// their own. Release only counts down; the object belongs to the world's mCreatures.
class FakeAnimCreature final : public IAnimCreature
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    // The index of an animation is its id's low byte plus one (0 for id 0).
    int32_t FindAnimation(uint32_t id, int32_t) override { return id ? int32_t(id & 0xFF) + 1 : 0; }
    void StartAnimation(int32_t index, bool restart) override
    {
        // The text holds the index, not the id: an id with low byte 4 is found at index 5 and
        // gives "start 5", or "start 5 restart".
        mLog.push_back("start " + std::to_string(index) + (restart ? " restart" : ""));
    }
    void MakeCurrent(int32_t index) override { mLog.push_back("current " + std::to_string(index)); }
    void SetSpeed(int32_t index, float speed) override
    {
        // The index is dropped, so a test sees the speeds in call order but not which animation
        // each was for.
        mSpeeds.push_back(speed);
        (void)index;
    }
    void SetLoop(int32_t index, bool on) override
    {
        mLog.push_back("loop " + std::to_string(index) + " " + (on ? "on" : "off"));
    }
    void SetEndTime(int32_t, float seconds) override { mEndTimes.push_back(seconds); }
    int32_t CountPending() override { return mPending; }
    uint32_t CurrentAnimation() override { return mCurrent; }
    void SetParamA(uint32_t value) override { mParamA = value; }
    void SetParamB(uint32_t value) override { mParamB = value; }
    void SetCreatureMode(int32_t mode) override { mMode = mode; }
    int32_t GetCreatureMode() override { return mMode; }
    void PlayAnimation(uint32_t id, uint32_t flags, float blend) override
    {
        // std::to_string writes a float with six decimals, so id 7, flags 0 and blend 0.5 give
        // "play 7 0 0.500000".
        mLog.push_back("play " + std::to_string(id) + " " + std::to_string(flags) + " " + std::to_string(blend));
    }
    void StopAnimation() override { mLog.push_back("stop"); }
    IAnimState* GetAnimState() override { return &mState; }
    IDisplayModel* GetModel() override { return mpModel; }
    uint32_t GetResourceModelType() override { return mResourceType; }

    int32_t mRefs = 1;
    Log mLog;
    std::vector<float> mSpeeds;
    std::vector<float> mEndTimes;
    int32_t mPending = 0;
    uint32_t mCurrent = 0;
    uint32_t mParamA = 0;
    uint32_t mParamB = 0;
    // Make overwrites this with the world's mWorldMode, so -7 is seen only on a creature built
    // outside a world.
    int32_t mMode = -7;
    FakeAnimState mState;
    IDisplayModel* mpModel = nullptr;
    uint32_t mResourceType = 0;
};

// Sends its three ways of creating a creature through Make, which owns the result. mHeld lists the
// creatures now in the world, and mCreatures keeps each one made until the world is destroyed.
class FakeAnimWorld final : public IAnimWorld
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void SetUp(Zo::COM::IRefCount*, int32_t a, int32_t b, int32_t c, int32_t d) override
    {
        // The four numbers are joined without separators: 1, 0, 0, 1 is logged as "setup 1001".
        mLog.push_back("setup " + Flags(a, b, c, d));
    }
    void Init(void* modelManager, int32_t a, int32_t b, int32_t c, int32_t d) override
    {
        mpModelManager = modelManager;
        mLog.push_back("init " + Flags(a, b, c, d));
    }
    void SetModelWorld(void* world) override { mpModelWorld = world; }
    IAnimCreature* CreateFromDescription(void*, int32_t mode, const float*, const float*, int32_t) override
    {
        return Make(mode);
    }
    IAnimCreature* CreateFromKey(const Zo::ResourceKey& key, int32_t mode, const float*, const float*, int32_t) override
    {
        // Recorded before Make runs, so the key is listed even when mFails makes the creation
        // fail.
        mKeys.push_back(key);
        return Make(mode);
    }
    IAnimCreature* CreateFromResource(uint32_t, int32_t mode, const float*, const float*, int32_t) override
    {
        return Make(mode);
    }
    void AddCreature(IAnimCreature* creature, int32_t mode, int32_t) override
    {
        // A borrowed pointer with no reference added. Adding the same creature twice gives two
        // entries, and one RemoveCreature erases both.
        mHeld.push_back(creature);
        mLog.push_back("add " + std::to_string(mode));
    }
    void RemoveCreature(IAnimCreature* creature) override
    {
        std::erase(mHeld, creature);
        mLog.push_back("remove");
    }
    // Only logged: mHeld keeps its entries.
    void Clear() override { mLog.push_back("clear"); }
    void Advance(float seconds, void*) override { mAdvances.push_back(seconds); }
    void Shutdown() override { mLog.push_back("shutdown"); }

    // With mFails the world makes nothing.
    IAnimCreature* Make(int32_t mode)
    {
        // Returns before anything is recorded, so a failed creation leaves mCreatedModes
        // unchanged.
        if (mFails)
            return nullptr;
        auto& creature = mCreatures.emplace_back(std::make_unique<FakeAnimCreature>());
        // The creature reports the world's mode, not the requested one. The requested mode goes to
        // mCreatedModes, so a test can tell the two apart.
        creature->mMode = mWorldMode;
        creature->mResourceType = mResourceType;
        creature->mpModel = mpCreatureModel;
        mCreatedModes.push_back(mode);
        // With mHoldsCreated off, a new creature enters mHeld only through AddCreature.
        if (mHoldsCreated)
            mHeld.push_back(creature.get());
        return creature.get();
    }
    static std::string Flags(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        return std::to_string(a) + std::to_string(b) + std::to_string(c) + std::to_string(d);
    }

    int32_t mRefs = 1;
    Log mLog;
    bool mFails = false;
    bool mHoldsCreated = true;
    int32_t mWorldMode = 2;
    uint32_t mResourceType = 0;
    IDisplayModel* mpCreatureModel = nullptr;
    void* mpModelManager = nullptr;
    void* mpModelWorld = nullptr;
    // Held by unique_ptr so that creature pointers already handed out stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<FakeAnimCreature>> mCreatures;
    std::vector<IAnimCreature*> mHeld;
    std::vector<int32_t> mCreatedModes;
    std::vector<Zo::ResourceKey> mKeys;
    std::vector<float> mAdvances;
};

class FakeAnimWorlds final : public ICreatureAnimWorlds
{
public:
    IAnimWorld* GetAnimWorldByName(const char16_t* name) override
    {
        const auto found = mWorlds.find(name);
        if (found == mWorlds.end())
            return nullptr;
        // The caller receives its own reference and must release it: a world at 1 goes to 2 here,
        // and a test can check that it returns to 1.
        found->second->AddRef();
        return found->second;
    }
    std::map<std::u16string, FakeAnimWorld*> mWorlds;
};

// Holds a reference to its bound creature from Bind until its own count reaches zero.
class FakeRecord final : public IEditorCreatureRecord
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        // Only the release that brings the count to exactly zero passes on to the creature, which
        // balances the AddRef in Bind. The record itself stays in FakeCreatureTools::mRecords.
        if (--mRefs == 0 && mpCreature)
            mpCreature->Release();
        return mRefs;
    }
    void Bind(IAnimCreature* creature, Zo::COM::IRefCount*) override
    {
        creature->AddRef();
        mpCreature = creature;
    }
    bool IsReady() override { return mReady; }
    void SetScale(float, uint32_t) override {}
    void Move(const float position[3], uint32_t a, uint32_t b) override
    {
        std::copy(position, position + 3, mMovedTo);
        mMoveFlags[0] = a;
        mMoveFlags[1] = b;
    }
    uint8_t SetValue(uint32_t) override { return 1; }
    void SetMode(uint32_t) override {}
    void Update(uint32_t ms) override { mUpdates.push_back(ms); }

    int32_t mRefs = 1;
    bool mReady = true;
    // Starts away from the origin, so that a move to 0, 0, 0 can be told from no move at all.
    float mMovedTo[3] = {9, 9, 9};
    uint32_t mMoveFlags[2] = {0, 0};
    std::vector<uint32_t> mUpdates;
};

class FakeChooser final : public IAnimationChooser
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void Init() override { ++mInits; }
    // Chooses the request's own animation (unless mRefuses), looping, with value 77.
    bool Choose(const cEditorAnimRequest& request, uint32_t& id, bool& loop, uint32_t& value,
                IEditorCreatureRecord*) override;

    int32_t mRefs = 1;
    int mInits = 0;
    bool mRefuses = false;
    std::vector<uint32_t> mChosen;
};

class FakeCreatureTools final : public IEditorCreatureTools
{
public:
    IEditorCreatureRecord* CreateRecord() override
    {
        return mRecords.emplace_back(std::make_unique<FakeRecord>()).get();
    }
    // The same chooser is returned each time with no reference added, so its counts and choices
    // add up over several calls. Set mNoChooser to test the path where none can be made.
    IAnimationChooser* CreateChooser() override { return mNoChooser ? nullptr : &mChooser; }

    std::vector<std::unique_ptr<FakeRecord>> mRecords;
    FakeChooser mChooser;
    bool mNoChooser = false;
};

// Counts descriptions made and freed. Each one is allocated in BuildDescription and must come back
// through FreeDescription; equal counts show that none was left behind.
class FakeCreatureBuilder final : public IEditorCreatureBuilder
{
public:
    sCreatureDescription* BuildDescription(Skinner::cSkinMesh*, uint32_t) override
    {
        ++mBuilt;
        return new sCreatureDescription;
    }
    void BakeModelAndMesh(cEditorModel*, Skinner::cSkinMesh*, sCreatureDescription*) override {}
    void BakeDescription(sCreatureDescription*) override {}
    void GetModelVector(cEditorModel*, int32_t, float out[3]) override { out[0] = out[1] = out[2] = 0; }
    void FreeDescription(sCreatureDescription* description) override
    {
        ++mFreed;
        delete description;
    }
    int mBuilt = 0;
    int mFreed = 0;
};

// Puts the editor UI's neighbours back as they were when it goes.
class NeighboursInPlace
{
public:
    NeighboursInPlace() : mSaved(EditorUINeighbours()) {}
    ~NeighboursInPlace() { EditorUINeighbours() = mSaved; }
    NeighboursInPlace(const NeighboursInPlace&) = delete;
    NeighboursInPlace& operator=(const NeighboursInPlace&) = delete;
    // Gives access to the live neighbours, not to the saved copy, so changes made through it take
    // effect at once and are undone by the destructor.
    sEditorUINeighbours* operator->() { return &EditorUINeighbours(); }

private:
    sEditorUINeighbours mSaved;
};

} // namespace EditorUITest

#include "editor/ui/EditorAnimRequest.h"

// Defined down here because it reads a field of cEditorAnimRequest, whose header is included just
// above. A function defined in a header outside its class needs inline to be included by several
// source files.
inline bool EditorUITest::FakeChooser::Choose(const cEditorAnimRequest& request, uint32_t& id, bool& loop,
                                              uint32_t& value, IEditorCreatureRecord*)
{
    // A refusal leaves the id, loop and value of the caller untouched and records nothing.
    if (mRefuses)
        return false;
    mChosen.push_back(request.mAnimationId);
    id = request.mAnimationId;
    loop = true;
    value = 77;
    return true;
}
