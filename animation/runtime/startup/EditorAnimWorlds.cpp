/*
 * Puts the runtime's animation worlds and creatures behind the interfaces the editor uses.
 * GetAnimWorldByName finds or makes a world and wraps it in a world face, which in turn wraps each
 * creature it makes in a creature face. The editor sets place and turn on the creature face, and
 * Advance copies them to the creatures before it updates the world. Faces are reference counted
 * from zero, so whoever makes one must add a reference before handing it out. Animations are
 * addressed by list id, which a creature face translates to the slot handle the list last played
 * in.
 */
#include "animation/runtime/startup/EditorAnimWorlds.h"

#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/manager/CreatureAnimManager.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"

#include "app/kernel/AppServiceTables.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr int32_t kNoEndPlayState = 1;
constexpr int32_t kIdlePlayState = 3;

// One reference of a face let go: the face goes with the last. The count left.
template <class tFace> int32_t DropReference(tFace* face, int32_t& count)
{
    // The count is a member of the face, so it is copied before the delete; reading it afterwards
    // would touch freed memory.
    const int32_t left = --count;
    if (left == 0)
        delete face;
    return left;
}

// One animated creature of the runtime behind the editor's creature face. The face holds one
// reference on the creature.
class cCreatureFace final : public IAnimCreature, public IAnimState
{
public:
    cCreatureFace(cAnimatedCreature* creature, cCreatureAnimManager* manager) : mpCreature(creature), mpManager(manager)
    {
        // Starts from the creature's own placement, so that the first Apply does not move a
        // creature the editor has not placed yet. The creature's reference is taken over, not
        // added, and the destructor releases it.
        for (int a = 0; a < 3; ++a)
            mPosition[a] = creature->mPosition[a];
        for (int a = 0; a < 4; ++a)
            mOrientation[a] = creature->mOrientation[a];
    }

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return DropReference(this, mRefCount); }

    cAnimatedCreature* Creature() const { return mpCreature; }
    // The face's place and turn, as the editor last set them, given to the creature.
    void Apply()
    {
        std::copy(mPosition, mPosition + 3, mpCreature->mPosition);
        std::copy(mOrientation, mOrientation + 4, mpCreature->mOrientation);
    }

    // ---- IAnimCreature
    int32_t FindAnimation(uint32_t animationId, int32_t) override
    {
        // The id itself serves as the index, and 0 means not found. The methods below cast the
        // index back to an id, so an id with its top bit set survives the trip as a negative
        // number.
        return mpManager && mpManager->FindAnimList(animationId) ? int32_t(animationId) : 0;
    }
    void StartAnimation(int32_t index, bool) override { Play(uint32_t(index)); }
    void MakeCurrent(int32_t index) override
    {
        if (const uint32_t handle = Handle(index))
            mpCreature->SetIsMain(handle, 1);
    }
    void SetSpeed(int32_t index, float speed) override
    {
        // Speed is turned into a duration factor: speed 2 gives 0.5, half the time. Zero and
        // negative speeds are ignored, which also avoids the division by zero.
        if (const uint32_t handle = Handle(index); handle && speed > 0)
            mpCreature->SetDurationScale(handle, 1.0f / speed);
    }
    void SetLoop(int32_t index, bool on) override
    {
        if (const uint32_t handle = Handle(index))
            mpCreature->SetLooping(handle, on ? 1 : 0);
    }
    void SetEndTime(int32_t index, float seconds) override
    {
        if (const uint32_t handle = Handle(index); handle && seconds >= 0)
            mpCreature->SetDuration(handle, seconds);
    }
    // Answers 1 or 0 for an unfinished or finished primary animation, not the length of the queue.
    int32_t CountPending() override { return mpCreature->IsPrimaryFinished() ? 0 : 1; }
    uint32_t CurrentAnimation() override
    {
        uint32_t request = 0;
        mpCreature->GetPrimaryAnimation(&request, nullptr, nullptr, nullptr);
        return request;
    }
    void SetParamA(uint32_t) override {}
    void SetParamB(uint32_t) override {}
    void SetCreatureMode(int32_t mode) override { mMode = mode; }
    int32_t GetCreatureMode() override { return mMode; }
    void PlayAnimation(uint32_t animationId, uint32_t, float blend) override
    {
        mpCreature->ClearQueuedAnimations();
        const uint32_t handle = Play(animationId);
        if (!handle)
            return;
        // A negative blend asks for looping, a positive one is the blend-in time, and zero changes
        // nothing.
        if (blend < 0)
            mpCreature->SetLooping(handle, 1);
        else if (blend > 0)
            mpCreature->SetBlendInTime(handle, blend);
    }
    void StopAnimation() override
    {
        mpCreature->ClearQueuedAnimations();
        // With the handles forgotten, calls that name an earlier index find 0 and do nothing until
        // that list is played again.
        mHandles.clear();
    }
    IAnimState* GetAnimState() override { return this; }
    IDisplayModel* GetModel() override { return nullptr; }
    uint32_t GetResourceModelType() override { return 0; }

    // ---- IAnimState
    bool GeneralQuery(const void*) override { return !mpCreature->IsPrimaryFinished(); }
    bool QueryById(uint32_t animationId) override { return mpManager && mpManager->FindAnimList(animationId); }
    int32_t CurrentPlayState() override { return mpCreature->IsPrimaryFinished() ? kIdlePlayState : kNoEndPlayState; }
    void ActivateAnimation(int32_t index) override { MakeCurrent(index); }

    ~cCreatureFace() { mpCreature->Release(); }

private:
    uint32_t Handle(int32_t index) const
    {
        auto it = mHandles.find(uint32_t(index));
        return it == mHandles.end() ? 0 : it->second;
    }
    // Plays the list, tagged with its id; its handle (0 when the creature cannot play it).
    uint32_t Play(uint32_t listId)
    {
        const uint32_t handle = mpCreature->PlayAnimation(listId, nullptr);
        if (handle)
        {
            // The tag is what CurrentAnimation reads back as the list id. Playing a list again
            // overwrites its handle, so later calls reach the newest play.
            mpCreature->SetRequestId(handle, listId);
            mHandles[listId] = handle;
        }
        return handle;
    }

    int32_t mRefCount = 0;
    cAnimatedCreature* mpCreature;
    cCreatureAnimManager* mpManager;
    std::map<uint32_t, uint32_t> mHandles; // list id -> the slot handle it plays in
    int32_t mMode = 0;
};

// The manager's world behind the editor's animation-world face. The face holds one reference on
// the world and one on each creature face it made.
class cWorldFace final : public IAnimWorld
{
public:
    // The manager made the world (or listed it); the world holds it while it is the world's.
    cWorldFace(cCreatureAnimWorld* world, cCreatureAnimManager* manager) : mpWorld(world), mpManager(manager)
    {
        mpWorld->AddRef();
    }

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return DropReference(this, mRefCount); }

    // The scene object, the model manager and the model world draw the world in the editor's
    // scene, which the runtime's world does not take: they are kept only.
    void SetUp(Zo::COM::IRefCount*, int32_t, int32_t, int32_t, int32_t) override {}
    void Init(void*, int32_t, int32_t, int32_t, int32_t) override {}
    void SetModelWorld(void*) override {}

    IAnimCreature* CreateFromDescription(void*, int32_t, const float[3], const float[4], int32_t) override
    {
        return nullptr;
    }
    IAnimCreature* CreateFromKey(const Zo::ResourceKey& key, int32_t mode, const float position[3],
                                 const float orientation[4], int32_t flag) override
    {
        const float origin[3] = {0, 0, 0};
        const float identity[4] = {0, 0, 0, 1};
        cAnimatedCreature* creature =
            mpWorld->mManager ? mpWorld->CreateCreatureFromKey(key.mInstance, key.mType, key.mGroup, mode,
                                                               position ? position : origin,
                                                               orientation ? orientation : identity, flag != 0)
                              : nullptr;
        if (!creature)
            return nullptr;
        auto* face = new cCreatureFace(creature, mpManager);
        // Two owners, two references: the caller may let go first and the face stays listed, or
        // RemoveCreature may drop it from the list while the caller's pointer stays valid.
        face->AddRef(); // the world face's
        mCreatures.push_back(face);
        face->AddRef(); // the caller's
        return face;
    }
    IAnimCreature* CreateFromResource(uint32_t, int32_t, const float[3], const float[4], int32_t) override
    {
        return nullptr;
    }
    void AddCreature(IAnimCreature* creature, int32_t mode, int32_t) override
    {
        // Creatures are made by CreateFromKey; here a known one only gets a new level, and a
        // pointer this face did not make is ignored.
        if (cCreatureFace* face = Find(creature))
            mpWorld->AssignLevel(face->Creature(), mode, false);
    }
    void RemoveCreature(IAnimCreature* creature) override
    {
        cCreatureFace* face = Find(creature);
        if (!face)
            return;
        mCreatures.erase(std::find(mCreatures.begin(), mCreatures.end(), face));
        // Must come before the release, which may delete the face that Creature() is read from.
        mpWorld->DestroyCreature(face->Creature());
        face->Release();
    }
    void Clear() override
    {
        std::vector<cCreatureFace*> creatures;
        // The member list is emptied before anything is destroyed, so a second Clear finds nothing
        // to do. That happens when the destructor runs after Shutdown.
        creatures.swap(mCreatures);
        for (cCreatureFace* face : creatures)
        {
            mpWorld->DestroyCreature(face->Creature());
            face->Release();
        }
    }
    void Advance(float seconds, void*) override
    {
        // Placement goes in before the update so that this step already uses it. It is written on
        // each Advance, replacing whatever position the creature had.
        for (cCreatureFace* face : mCreatures)
            face->Apply();
        mpWorld->Update(seconds, nullptr);
    }
    void Shutdown() override
    {
        Clear();
        mpWorld->Shutdown();
    }

    ~cWorldFace()
    {
        Clear();
        mpWorld->Release();
    }

private:
    cCreatureFace* Find(IAnimCreature* creature) const
    {
        // The face has two base classes, so it is converted to IAnimCreature before comparing. The
        // pointer passed in is never dereferenced, and null or a stranger gives null.
        for (cCreatureFace* face : mCreatures)
            if (static_cast<IAnimCreature*>(face) == creature)
                return face;
        return nullptr;
    }

    int32_t mRefCount = 0;
    cCreatureAnimWorld* mpWorld;
    cCreatureAnimManager* mpManager;
    std::vector<cCreatureFace*> mCreatures;
};

} // namespace

IAnimWorld* cEditorAnimWorlds::GetAnimWorldByName(const char16_t* name)
{
    auto* manager = mpManager ? mpManager : static_cast<cCreatureAnimManager*>(::GetCreatureAnimManager());
    if (!manager || !name || !*name)
        return nullptr;
    cCreatureAnimWorld* world = nullptr;
    // A known name shares the existing world, but each call makes a new face with its own creature
    // list. Clear on one face leaves another's creatures alone, while Shutdown shuts down the
    // world they share.
    for (cCreatureAnimWorld* known : manager->GetWorlds())
        if (known && known->GetName() == name)
        {
            world = known;
            // Gives this path a reference of its own, matching the release after the face is made,
            // which runs for found and newly made worlds alike.
            world->AddRef();
            break;
        }
    if (!world)
        world = manager->CreateWorld(name);
    if (!world)
        return nullptr;
    auto* face = new cWorldFace(world, manager);
    world->Release(); // the face holds its own
    face->AddRef();
    return face;
}
