// Scripts walking, creating, collecting and removing the simulator's objects, and their trigger
// volumes.

#include "lua/bindings/tests/ServerBindingFixture.h"

#include "ai/physics/IPhysicsWorld.h"
#include "simulator/components/GameObjectHelpers.h"
#include "simulator/components/TriggerVolume.h"
#include "data/descriptors/tables/InteractableRecords.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "simulator/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs scripts against the object manager functions. The script globals grunt and pebble name two
// nouns; a pebble has neither combat nor interactable data, which several tests rely on as their
// plain case.
class ObjectManagerBindings : public ServerBindingFixture
{
protected:
    // The order matters: the base set-up provides the simulator and the script state, and the
    // pebble noun has to exist before the script looks it up by name.
    void SetUp() override
    {
        ServerBindingFixture::SetUp();
        mPebble = MakeNoun("Pebble.Noun");
        ASSERT_EQ(Run("grunt = nUtil.GetAsset('GruntCreature.Noun'); pebble = nUtil.GetAsset('Pebble.Noun')"), "");
    }
    // Evaluates a script expression to an object id and looks that id up in the simulator, so a
    // test sees the real object behind the script's answer.
    cGameObject* Object(const std::string& expression) { return mSim->FindObject(Id(expression)); }
    // Asks the script function itself, so the counts in these tests also exercise
    // GetNumGameObjects.
    int32_t Count() { return int32_t(Number("nObjectManager.GetNumGameObjects()")); }
    OV::cAsset* mPebble = nullptr;
};

TEST_F(ObjectManagerBindings, TheIndexLoopVisitsEveryObjectOnceThenOneNullId)
{
    // With no objects the walk ends at once with -1, and reading slot 0 gives the null id, not an
    // error.
    EXPECT_EQ(Number("nObjectManager.GetNextObjectIndex(0)"), -1.0f);
    EXPECT_EQ(Id("nObjectManager.GetObjectIdByIndex(0)"), 0u);
    const uint32_t a = Spawn(mPebble)->mHandle, b = Spawn(mPebble)->mHandle, c = Spawn(mPebble)->mHandle;
    // The usual script loop: read the id, then step, until the index is -1. The step after the
    // last object still gives an index, so the loop runs once more with nothing behind it.
    ASSERT_EQ(Run("seen = {}; local i = nObjectManager.GetFirstObjectIndex();"
                  "while i ~= -1 do seen[#seen + 1] = nObjectManager.GetObjectIdByIndex(i);"
                  " i = nObjectManager.GetNextObjectIndex(i) end"),
              "");
    // Three objects and the null id. That id is a value of its own and not nil, so it takes a
    // place in the table and counts in its length.
    ASSERT_EQ(Number("#seen"), 4.0f);
    EXPECT_EQ(Id("seen[1]"), a);
    EXPECT_EQ(Id("seen[2]"), b);
    EXPECT_EQ(Id("seen[3]"), c);
    EXPECT_EQ(Id("seen[4]"), 0u);
    // An index below 0 walks as from slot 0.
    EXPECT_EQ(Number("nObjectManager.GetNextObjectIndex(-5)"), Number("nObjectManager.GetNextObjectIndex(0)"));
    EXPECT_EQ(Id("nObjectManager.GetObjectIdByIndex(-1)"), a);
    // A negative index removes the object in slot 0, here a, and leaves the other two.
    EXPECT_EQ(Run("nObjectManager.RemoveObjectByIndex(-3)"), "");
    EXPECT_EQ(mSim->FindObject(a), nullptr);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Run("nObjectManager.RemoveAllObjects()"), "");
    EXPECT_EQ(Count(), 0);
}

// The meaning of the arguments after the position depends on how many are passed, and a nil in
// between counts as one. The same place therefore holds a yaw in the short form and a quaternion
// component in the long one.
TEST_F(ObjectManagerBindings, CreateObjectTakesTheYawOrTheQuaternionFormByArgumentCount)
{
    // Nine arguments: yaw form; a scale of 0 makes 1.
    const cGameObject* yawed = Object("nObjectManager.CreateObject(pebble, 1, 2, 3, math.pi, 0, nil, 8, 9)");
    ASSERT_NE(yawed, nullptr);
    // Half a turn about z: (0, 0, 1, 0) or its equal negation.
    EXPECT_NEAR(std::fabs(yawed->mOrientation.z), 1.0f, 1e-6f);
    // A turn by pi has the quaternion w of cos(pi / 2) = 0.
    EXPECT_NEAR(yawed->mOrientation.w, 0.0f, 1e-6f);
    EXPECT_EQ(yawed->mScale, 1.0f);
    EXPECT_EQ(yawed->mPosition.y, 2.0f);
    // Ten or more: the quaternion form, with the scale ninth and the 64-bit id eleventh.
    const cGameObject* turned = Object("nObjectManager.CreateObject(pebble, 0, 0, 0, 0, 0, 1, 0, 2, nil, '12345')");
    ASSERT_NE(turned, nullptr);
    EXPECT_NEAR(std::fabs(turned->mOrientation.z), 1.0f, 1e-6f);
    EXPECT_EQ(turned->mScale, 2.0f);
    // The id is passed as a string of decimal digits and arrives as the number 12345.
    EXPECT_EQ(turned->mObjectId, 12345u);
    // An asset given as a number names none.
    const int32_t before = Count();
    // The low 16 bits of a real asset's id still do not name it: the script gets the null id and
    // the object count stays the same.
    EXPECT_EQ(Id("nObjectManager.CreateObject(" + std::to_string(mPebble->mId & 0xFFFF) + ", 0, 0, 0)"), 0u);
    EXPECT_EQ(Count(), before);
}

TEST_F(ObjectManagerBindings, CreateCreatureFacesItsDirectionAndTakesHitPointsWithCombatData)
{
    // The sixth argument is 0 and no direction follows it: the scale comes out as 1 and the
    // creature faces +x.
    const cGameObject* plain = Object("nObjectManager.CreateCreature(grunt, nil, 1, 2, 3, 0)");
    ASSERT_NE(plain, nullptr);
    const OV::cOVVector3 facing = cGameObject::GetFacing(plain);
    EXPECT_NEAR(facing.x, 1.0f, 1e-5f);
    EXPECT_NEAR(facing.y, 0.0f, 1e-5f);
    EXPECT_EQ(plain->mScale, 1.0f);
    // The full form: an id as a string, the position, 1, then the direction (0, 1, 0) and 33 hit
    // points.
    const cGameObject* hurt = Object("nObjectManager.CreateCreature(grunt, '77', 0, 0, 0, 1, 0, 1, 0, 33)");
    ASSERT_NE(hurt, nullptr);
    ASSERT_NE(hurt->mCombatantData, nullptr);
    EXPECT_EQ(hurt->mCombatantData->mHitPoints, 33.0f);
    EXPECT_EQ(hurt->mObjectId, 77u);
    EXPECT_NEAR(cGameObject::GetFacing(hurt).y, 1.0f, 1e-5f);
    // The hit points have nowhere to go on a pebble, but the object is created all the same.
    EXPECT_NE(Object("nObjectManager.CreateCreature(pebble, nil, 0, 0, 0, 1, 0, 1, 0, 33)"), nullptr); // no combat data
}

// The objects lie 1, 4, 2 and 9 from the origin, in order of creation, and the radius is 5. The
// last is therefore outside, and the sorted lists differ from the plain one.
TEST_F(ObjectManagerBindings, RadiusQueriesFilterAndSort)
{
    cGameObject* near = Spawn(mPebble);
    cGameObject* far = Spawn(mGruntNoun);
    cGameObject* middle = Spawn(mPebble);
    cGameObject* outside = Spawn(mPebble);
    near->mPosition = {1, 0, 0};
    far->mPosition = {0, 4, 0};
    middle->mPosition = {0, 0, 2};
    outside->mPosition = {9, 0, 0};
    // Runs a call that must return one table and copies its ids. An id is a light userdata whose
    // pointer value is the 32-bit handle.
    const auto list = [&](const std::string& call) {
        std::vector<uint32_t> ids;
        EXPECT_EQ(Eval(call), 1);
        // The condition pushes element i and the step pops it again, so the table stays at stack
        // index 1 throughout. The first nil ends the list.
        for (int i = 1; lua_rawgeti(L, 1, i), !lua_isnil(L, -1); ++i, lua_pop(L, 1))
            ids.push_back(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1))));
        return ids;
    };
    using Ids = std::vector<uint32_t>;
    EXPECT_EQ(list("nObjectManager.GetObjectsInRadius(0, 0, 0, 5, 0)"),
              (Ids{near->mHandle, far->mHandle, middle->mHandle}));
    // The filter may be one noun or a table of nouns; the plain query keeps the order in which the
    // objects were created.
    EXPECT_EQ(list("nObjectManager.GetObjectsInRadius(0, 0, 0, 5, pebble)"), (Ids{near->mHandle, middle->mHandle}));
    EXPECT_EQ(list("nObjectManager.GetObjectsInRadius(0, 0, 0, 5, {grunt})"), (Ids{far->mHandle}));
    EXPECT_EQ(list("nObjectManager.GetObjectsInRadius_SortedByDistance(0, 0, 0, 5)"),
              (Ids{near->mHandle, middle->mHandle, far->mHandle}));
    // Furthest first, with the grunt at distance 4 filtered out: 2, then 1.
    EXPECT_EQ(list("nObjectManager.GetObjectsInRadius_SortedByFurthestDistance(0, 0, 0, 5, pebble)"),
              (Ids{middle->mHandle, near->mHandle}));
    // No radius applies here, so the pebble at distance 9 is found as well.
    EXPECT_EQ(list("nObjectManager.GetObjectsOfType({grunt, pebble})").size(), 4u);
    // Ownership is the owner's handle stored in the owned object, so writing the field is enough
    // for the query.
    far->mOwnerID = near->mHandle;
    SetGlobalObject("owner", near);
    EXPECT_EQ(list("nObjectManager.GetObjectsOfOwner(owner)"), (Ids{far->mHandle}));
    EXPECT_EQ(Eval("nObjectManager.GetObjectsOfOwner(12345)"), 0); // no such owner: no result
    // Three of the four objects are pebbles, so the grunt is what remains.
    EXPECT_EQ(Run("nObjectManager.RemoveObjectsOfType(pebble)"), "");
    EXPECT_EQ(Count(), 1);
}

// One object more than the limit shows that the list is cut off at 516 and the call still
// succeeds.
TEST_F(ObjectManagerBindings, ObjectsOfATypeStopAt516)
{
    for (int i = 0; i < 517; ++i)
        ASSERT_NE(Spawn(mPebble), nullptr);
    EXPECT_EQ(Number("#nObjectManager.GetObjectsOfType(pebble)"), 516.0f);
}

// Follows a handler from the script function, through the reference kept in the volume, to the
// call made on entry, and then checks how volumes are destroyed and detached.
TEST_F(ObjectManagerBindings, TriggerVolumesKeepOnlyFunctionHandlersAndCallThem)
{
    // After the centre and radius come the enter, exit and stay handlers. The 7 stands in the exit
    // place and the stay place is left out; both end up as reference 0.
    const uint32_t id = Id("nObjectManager.CreateTriggerVolume(0, 0, 0, 5,"
                           " function(volume, object) entered = object; return true end, 7)");
    const cTriggerVolume* volume = FindTriggerVolume(id);
    ASSERT_NE(volume, nullptr);
    EXPECT_NE(volume->mLuaEnter, 0u);
    EXPECT_EQ(volume->mLuaExit, 0u); // a number is no handler
    EXPECT_EQ(volume->mLuaStay, 0u);
    cGameObject* visitor = Spawn(mPebble);
    // The physics world reports the entry; the simulator hands the reaction to its script
    // system (here the recording one) with the volume's thread and reference, which names the
    // script's function.
    TriggerVolume_OnEnter(id, visitor);
    // The expected log entry is thread 0, the enter reference, the volume's id and the visitor's
    // handle, in the order in which the handler receives the last two.
    const std::string call = "call 0 " + std::to_string(volume->mLuaEnter) + " " + SimTest::Hex(id) + " " +
                             SimTest::Hex(visitor->mHandle);
    EXPECT_NE(std::find(mNeighbours.mScript.mLog.begin(), mNeighbours.mScript.mLog.end(), call),
              mNeighbours.mScript.mLog.end());
    // The recording system only wrote the call down, so the same call is made on the real script
    // system. The handler stores its second argument, which must be the visitor.
    const uint32_t handles[2] = {id, visitor->mHandle};
    EXPECT_TRUE(mScripts.CallFunction(0, volume->mLuaEnter, handles, 2));
    EXPECT_EQ(Id("entered"), visitor->mHandle);
    // Scripts take ids as light userdata, so the id goes into a global in that form before the
    // script destroys the volume.
    lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(id)));
    lua_setglobal(L, "trigger");
    EXPECT_EQ(Run("nObjectManager.DestroyTriggerVolume(trigger)"), "");
    EXPECT_EQ(FindTriggerVolume(id), nullptr);

    // Attached to an object: a sphere at the object, with an attachment that can be detached.
    cGameObject* holder = Spawn(mPebble);
    SetGlobalObject("holder", holder);
    // This returns the attachment's id and not the volume's; the volume is found through the
    // attachment record.
    const uint32_t attachment = Id("nObjectManager.AttachTriggerVolume(holder, 2)");
    ASSERT_NE(attachment, 0u);
    const cAttachment* record = FindAttachment(attachment);
    ASSERT_NE(record, nullptr);
    // Copied now because the record is gone after the detach, and the volume's id is still needed
    // to show that the volume went with it.
    const uint32_t attachedVolume = record->mAttached;
    EXPECT_NE(FindTriggerVolume(attachedVolume), nullptr);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(attachment)));
    lua_setglobal(L, "attachment");
    EXPECT_EQ(Run("nObjectManager.DetachTriggerVolume(holder, attachment)"), "");
    EXPECT_EQ(FindAttachment(attachment), nullptr);
    EXPECT_EQ(FindTriggerVolume(attachedVolume), nullptr);
    // A holder that does not exist gives the null id.
    EXPECT_EQ(Id("nObjectManager.AttachTriggerVolume(12345, 2)"), 0u);
}

TEST_F(ObjectManagerBindings, InteractablesByTheirInteraction)
{
    // Spawns an object whose noun carries an interactable definition. The definition has to be set
    // on the record before Spawn, because the object gets its interactable data from the noun at
    // that point.
    const auto obelisk = [&](const char* name, const char* ability) {
        OV::Noun* record = nullptr;
        OV::cAsset* noun = MakeNoun(name, &record);
        OV::InteractableDef* def = ArenaRecord<OV::InteractableDef>();
        def->mNumUsesAllowed = 1;
        // The ability is stored as the hash of its name without regard to case. The filter made by
        // nUtil.OVID has to give the same number to match.
        def->mInteractableAbilityKey.mInstance = Zo::StdC::FNV1HashString8NoCase(ability);
        record->mComponentData.mInteractable.Set(def);
        return Spawn(noun);
    };
    const cGameObject* a = obelisk("ObeliskA.Noun", "UseA");
    const cGameObject* b = obelisk("ObeliskB.Noun", "UseB");
    const cGameObject* c = obelisk("ObeliskC.Noun", "UseA");
    ASSERT_TRUE(a->mInteractableData && b->mInteractableData && c->mInteractableData);
    Spawn(mPebble); // no interactable
    EXPECT_EQ(Number("nObjectManager.GetNumInteractableObjects()"), 3.0f);
    // Objects A and C share the ability UseA. The pebble has no interactable data and counts in
    // neither total.
    EXPECT_EQ(Number("nObjectManager.GetNumInteractableObjects(nUtil.OVID('UseA'))"), 2.0f);
    EXPECT_EQ(Number("#nObjectManager.GetInteractableObjects()"), 3.0f);
    // An empty table filters nothing, just like a missing argument.
    EXPECT_EQ(Number("#nObjectManager.GetInteractableObjects({})"), 3.0f);
    ASSERT_EQ(Run("useB = nObjectManager.GetInteractableObjects(nUtil.OVID('UseB'))"), "");
    EXPECT_EQ(Number("#useB"), 1.0f);
    EXPECT_EQ(Id("useB[1]"), b->mHandle);
}

// The arguments are the centre (1, 2, 3), the extents (4, 5, 6), the facing (1, 0, 0) and the
// enter handler.
TEST_F(ObjectManagerBindings, BoxTriggerVolumesTakeExtentsAndAFacing)
{
    const uint32_t id = Id("nObjectManager.CreateTriggerVolumeBox(1, 2, 3, 4, 5, 6, 1, 0, 0, function() end)");
    const cTriggerVolume* volume = FindTriggerVolume(id);
    ASSERT_NE(volume, nullptr);
    // The volume keeps just a handle to its shape; the box itself is read back from the physics
    // world.
    const cTriggerShapeDesc* shape = mNeighbours.mPhysics.FindTriggerShape(volume->mShapeHandle);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->mShape, int32_t(cTriggerShapeDesc::kBox));
    EXPECT_EQ(shape->mExtents[2], 6.0f);
    EXPECT_EQ(shape->mCentre[1], 2.0f);
    // Facing +x: a quarter turn about z from the unturned +y.
    const OV::cOVVector3 turned =
        RotateByQuaternion({shape->mOrientation[0], shape->mOrientation[1], shape->mOrientation[2],
                            shape->mOrientation[3]},
                           {0, 1, 0});
    EXPECT_NEAR(turned.x, 1.0f, 1e-5f);
    EXPECT_NEAR(turned.y, 0.0f, 1e-5f);
}

} // namespace

#include "gameplay/rules/GameWorld.h"

namespace {

// The same over the game world of the rules, which answers line queries.
class ObjectManagerLineBindings : public ServerBindingFixture
{
protected:
    // Set in the constructor because the test framework calls SetUp only afterwards, so the base
    // set-up already finds this world.
    ObjectManagerLineBindings() { mWorld = &mGameWorld; }
    // Spawns a crate 1 wide and 1 high, standing on the ground and centred on x. A line at height
    // 0.5 along the x axis passes through its middle.
    cGameObject* Crate(const char* name, float x)
    {
        OV::Noun* noun = nullptr;
        OV::cAsset* asset = MakeNoun(name, &noun);
        noun->mBbox.mMin = {-0.5f, -0.5f, 0.0f};
        noun->mBbox.mMax = {0.5f, 0.5f, 1.0f};
        cGameObject* object = Spawn(asset);
        object->mPosition = {x, 0, 0};
        // The position was written directly, so the world is told to refresh the bounds; its line
        // queries would otherwise not know the new place.
        mGameWorld.UpdateObjectBounds(*object);
        return object;
    }
    Gameplay::cGameWorld mGameWorld;
};

// The crates cover x from 2.5 to 3.5 and from 5.5 to 6.5, so a line from 0 to 10 crosses both.
TEST_F(ObjectManagerLineBindings, ALineFilterOfZeroIsTheAssetZeroNotNoFilter)
{
    const cGameObject* a = Crate("CrateA.Noun", 3);
    const cGameObject* b = Crate("CrateB.Noun", 6);
    const auto count = [&](const std::string& call) { return Number("#nObjectManager.GetObjectsAlongLine(" + call + ")"); };
    EXPECT_EQ(count("0, 0, 0.5, 10, 0, 0.5"), 2.0f);
    // The eighth argument is the filter. As the number 0 it is taken as an asset that neither
    // crate has, so nothing is left.
    EXPECT_EQ(count("0, 0, 0.5, 10, 0, 0.5, 0, 0"), 0.0f);
    EXPECT_EQ(count("0, 0, 0.5, 10, 0, 0.5, 0, {}"), 2.0f); // an empty list lets everything pass
    EXPECT_EQ(Id("nObjectManager.GetObjectsAlongLine(0, 0, 0.5, 10, 0, 0.5, 0, nUtil.GetAsset('CrateB.Noun'))[1]"),
              b->mHandle);
    // This line ends at x 4, past the first crate and short of the second.
    EXPECT_EQ(Id("nObjectManager.GetObjectsAlongLine(0, 0, 0.5, 4, 0, 0.5)[1]"), a->mHandle);
    // The radius queries read a filter of 0 as none.
    EXPECT_EQ(Number("#nObjectManager.GetObjectsInRadius(5, 0, 0, 10, 0)"), 2.0f);
}

} // namespace
