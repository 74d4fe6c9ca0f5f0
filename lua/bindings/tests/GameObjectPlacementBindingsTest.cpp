// Where objects are and how they move, as scripts read and change it.

#include "lua/bindings/tests/ServerBindingFixture.h"

#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/TeleporterRecords.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "simulator/core/ComponentRecords.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

// Starts each test with a spawned object that scripts call obj, and with gone, a handle for the
// paths where the object is missing.
class PlacementBindings : public ServerBindingFixture
{
protected:
    void SetUp() override
    {
        ServerBindingFixture::SetUp();
        mObject = SpawnGrunt();
        ASSERT_NE(mObject, nullptr);
        SetGlobalObject("obj", mObject);
        // Scripts hold a handle as light userdata, so the 32-bit number is widened to pointer size
        // before it is cast.
        lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(0x7FFF0123u)));
        lua_setglobal(L, "gone"); // names no object
    }
    // The numbers a call returns.
    std::vector<double> Values(const std::string& call)
    {
        // The results are read from index 1 up, which relies on Eval leaving nothing below them on
        // the stack. lua_tonumber turns a value that is not a number into 0, so the size of the
        // vector is what tells no result from a zero.
        const int n = Eval(call);
        std::vector<double> values;
        for (int i = 1; i <= n; ++i)
            values.push_back(lua_tonumber(L, i));
        return values;
    }
    cGameObject* mObject = nullptr;
};

// Compares two lists of numbers with an absolute tolerance of 1e-5, because the values go through
// float and trigonometry before they come back as doubles.
MATCHER_P(Near, expected, "")
{
    // Checked first, so that an empty result never matches {0, 0, 0} and the loop stays inside
    // both lists.
    if (arg.size() != expected.size())
        return false;
    for (size_t i = 0; i < arg.size(); ++i)
        if (std::fabs(arg[i] - expected[i]) > 1e-5)
            return false;
    return true;
}

using V = std::vector<double>;

TEST_F(PlacementBindings, OrientationFromAQuaternionADirectionOrAYaw)
{
    // One number is a yaw in radians. The quaternion is read as x, y, z, w, so a half turn about z
    // is (0, 0, sin(pi/2), cos(pi/2)) = (0, 0, 1, 0).
    EXPECT_EQ(Run("nGameObject.SetOrientation(obj, math.pi)"), "");
    EXPECT_THAT(Values("nGameObject.GetOrientation(obj)"), Near(V{0, 0, 1, 0}));
    EXPECT_TRUE(mObject->mTransformChanged);
    // Four numbers are the quaternion itself. This one has length 1, as 4 x 0.25 = 1, so it comes
    // back the same.
    EXPECT_EQ(Run("nGameObject.SetOrientation(obj, 0.5, 0.5, 0.5, 0.5)"), "");
    EXPECT_THAT(Values("nGameObject.GetOrientation(obj)"), Near(V{0.5, 0.5, 0.5, 0.5}));
    // Facing +x is a quarter turn from the unturned facing +y: the facing comes back.
    EXPECT_EQ(Run("nGameObject.SetOrientation(obj, 1, 0, 0)"), "");
    EXPECT_THAT(Values("nGameObject.GetFacing(obj)"), Near(V{1, 0, 0}));
    EXPECT_EQ(Run("nGameObject.SetOrientation(gone, 1)"), ""); // nothing, no error
}

TEST_F(PlacementBindings, BaseOrientationNeedsThreeNumbersAndTakesTheYawOnlyAsTheFourth)
{
    EXPECT_THAT(Values("nGameObject.GetBaseOrientation(0, 0, 0)"), Near(V{0, 0, 0, 1}));
    // With five arguments the 1 in fourth place is not taken as a yaw, and the result is the
    // unturned orientation. The next call has exactly four, and its pi gives the half turn.
    EXPECT_THAT(Values("nGameObject.GetBaseOrientation(0, 0, 0, 1, 2)"), Near(V{0, 0, 0, 1}));
    EXPECT_THAT(Values("nGameObject.GetBaseOrientation(0, 0, 0, math.pi)"), Near(V{0, 0, 1, 0}));
    EXPECT_EQ(Run("nGameObject.GetBaseOrientation(0, 0)"),
              "GetOrientationFromPosition was not passed the correct number of parameters.  Expects 3!\n");
}

TEST_F(PlacementBindings, MissingObjectsRaiseReturnNothingOrAFixedValue)
{
    // Pins how each entry answers for a missing object or component, since scripts may depend on
    // the difference: some raise, some return nothing, and some return a neutral value such as a
    // scale of 1.
    const struct
    {
        const char* mCall;
        const char* mResult; // "error", or the results joined by ","
    } kCases[] = {
        {"nGameObject.GetPosition(gone)", "error"},
        {"nGameObject.GetOrientation(gone)", "error"},
        {"nGameObject.SetLinearVelocity(gone, 1, 2, 3)", "error"},
        {"nGameObject.GetFacing(5)", "error"},
        {"nGameObject.SetInitialDirection(obj, 1, 0, 0)", "error"}, // no locomotion
        {"nGameObject.GetGroundPosition(gone)", ""},
        {"nGameObject.GetCurrentSpeed(gone)", ""},
        {"nGameObject.SetPosition(gone, 1, 2, 3)", ""},
        {"nGameObject.GetScale(gone)", "1"},
        {"nGameObject.GetFootprintRadius(gone)", "0"},
        {"nGameObject.GetGraphicsScale(gone)", "1"},
        {"nGameObject.GetTeleporterDestination(gone)", "0,0,0"},
        {"nGameObject.GetSharedAbilityOffset()", "0,0,0"},
        {"nGameObject.GetSharedAbilityOffset(gone)", "0,0,0"},
        {"nGameObject.SetTargetPosition(obj, 1, 2, 3)", ""}, // no locomotion: nothing
    };
    for (const auto& c : kCases)
    {
        // pcall(f, args...) from the call text "f(args...)".
        const std::string call = c.mCall;
        // Splits the call at its first parenthesis, so that "nGameObject.GetScale(gone)" becomes
        // "pcall(nGameObject.GetScale, gone)". The closing parenthesis comes along with the
        // arguments.
        const size_t paren = call.find('(');
        // The comma is left out when there are no arguments, as "pcall(f, )" would not parse. r[1]
        // is the status from pcall, so the results are joined from index 2, and a call without
        // results gives an empty text. An error with any other message is kept as it is and shows
        // up in the failed comparison.
        const std::string pcallCode = "local r = {pcall(" + call.substr(0, paren) + (call[paren + 1] == ')' ? "" : ", ") +
                                      call.substr(paren + 1) +
                                      "}; if not r[1] then result = (r[2] == 'Could not find object!\\n') and 'error' or r[2]"
                                      " else result = table.concat(r, ',', 2) end";
        // Errors raised by the entry stay inside pcall, so a failure here means that the built
        // chunk itself did not run.
        ASSERT_EQ(Run(pcallCode), "") << c.mCall;
        EXPECT_EQ(Text("result"), c.mResult) << c.mCall;
    }
}

TEST_F(PlacementBindings, SpeedPositionScaleAndVelocities)
{
    EXPECT_EQ(Run("nGameObject.SetLinearVelocity(obj, 3, 4, 0); nGameObject.SetPosition(obj, 1, 2, 3);"
                  "nGameObject.SetScale(obj, 2); nGameObject.SetAngularVelocity(obj, 0, 0, 7)"),
              "");
    // The speed is the length of the linear velocity here: the square root of 9 + 16 is 5.
    mObject->mMovementType = 0;
    EXPECT_THAT(Values("nGameObject.GetCurrentSpeed(obj)"), Near(V{5}));
    EXPECT_THAT(Values("nGameObject.GetPosition(obj)"), Near(V{1, 2, 3}));
    EXPECT_THAT(Values("nGameObject.GetScale(obj)"), Near(V{2}));
    EXPECT_THAT(Values("nGameObject.GetAngularVelocity(obj)"), Near(V{0, 0, 7}));
    EXPECT_THAT(Values("nGameObject.GetLinearVelocity(obj)"), Near(V{3, 4, 0}));
}

TEST_F(PlacementBindings, LocomotionFieldsAndTheFalseCollision)
{
    cLocomotionData* locomotion = cLocomotionData::AddToObject(mObject);
    ASSERT_NE(locomotion, nullptr);
    // Saved first, so the test can ask for a rise of exactly 1 over all three calls without
    // assuming the starting value.
    const int32_t reflected = locomotion->reflectedLastUpdate;
    mObject->mPosition = {4, 5, 6};
    // Set to something other than 0, so that the 0 found afterwards proves that the false
    // collision cleared it.
    locomotion->mFlight.mHitObject = 99;
    EXPECT_EQ(Run("nGameObject.SetInitialDirection(obj, 0, 1, 0); nGameObject.SetTargetPosition(obj, 7, 8, 9);"
                  "nGameObject.TriggerFalseCollision(obj)"),
              "");
    EXPECT_EQ(locomotion->mInitialDirection.y, 1.0f);
    EXPECT_EQ(locomotion->reflectedLastUpdate, reflected + 1);
    EXPECT_EQ(locomotion->mTargetPosition.z, 9.0f);
    // The false collision reports a hit on geometry, with no object, at the object's own position;
    // the y of 5 below comes from {4, 5, 6}.
    EXPECT_TRUE(locomotion->mFlight.mGeometryHit);
    EXPECT_EQ(locomotion->mFlight.mHitObject, 0u);
    EXPECT_EQ(locomotion->mFlight.mHitPoint.y, 5.0f);
}

TEST_F(PlacementBindings, GroundPositionOfALeapIsTheWalkablePointUnderItOrTheObjectsOwn)
{
    cLocomotionData* locomotion = cLocomotionData::AddToObject(mObject);
    ASSERT_NE(locomotion, nullptr);
    mObject->mPosition = {1, 1, 9};
    EXPECT_THAT(Values("nGameObject.GetGroundPosition(obj)"), Near(V{1, 1, 9})); // not leaping
    // In this jump state the search starts from where the leap began, not from the object: x and y
    // come from {3, 4, 5}, and z is the ground at 0.
    locomotion->mJumpState = 2;
    locomotion->mJumpStartPosition = {3, 4, 5};
    EXPECT_THAT(Values("nGameObject.GetGroundPosition(obj)"), Near(V{3, 4, 0}));
    // No walkable point there: the object's own position, not what the search left.
    mNeighbours.mNavigation.mWalkableRadius = 1.0f;
    // The fallback is the current position {1, 1, 9}, not the start of the leap.
    EXPECT_THAT(Values("nGameObject.GetGroundPosition(obj)"), Near(V{1, 1, 9}));
}

TEST_F(PlacementBindings, TeleporterDestinationAndSharedAbilityOffset)
{
    OV::cTarnMarker* own = Marker(nullptr, 10);
    OV::cTarnMarker* target = Marker(nullptr, 20);
    target->mPos = {7, 8, 9};
    OV::TeleporterDef* teleporter = ArenaRecord<OV::TeleporterDef>();
    teleporter->mDestinationMarkerId = 20;
    // mArena.back() stands for the record allocated just above, so no other record may be
    // allocated in between.
    own->mComponentData.mTeleporter.SetOffset(mArena.back());
    mNeighbours.mGameWorld.mMarkers[10] = own;
    mNeighbours.mGameWorld.mMarkers[20] = target;
    // The destination is found in steps: the object's source marker 10, the teleporter record on
    // it, the destination ID 20 in that record, and the position of marker 20. If the last step
    // finds no marker, the answer is zeros.
    mObject->mSourceMarkerId = 10;
    EXPECT_THAT(Values("nGameObject.GetTeleporterDestination(obj)"), Near(V{7, 8, 9}));
    teleporter->mDestinationMarkerId = 21; // no such marker
    EXPECT_THAT(Values("nGameObject.GetTeleporterDestination(obj)"), Near(V{0, 0, 0}));

    // The offset is set on mHero and not on the spawned object, and before the spawn; the entry
    // reads it through the object's player class.
    mHero->mSharedAbilityOffset = {1, 2, 3};
    cGameObject* hero = SpawnHero();
    ASSERT_NE(hero, nullptr);
    SetGlobalObject("hero", hero);
    EXPECT_THAT(Values("nGameObject.GetSharedAbilityOffset(hero)"), Near(V{1, 2, 3}));
    EXPECT_THAT(Values("nGameObject.GetSharedAbilityOffset(obj)"), Near(V{0, 0, 0})); // no player class
}

TEST_F(PlacementBindings, DerivedPointsAxesAndComponentSetters)
{
    OV::Noun* noun = nullptr;
    cGameObject* box = Spawn(MakeNoun("Box.Noun", &noun));
    // The box is changed through the noun after the spawn, so the measures below must be taken
    // from the noun as it is now.
    noun->mBbox.mMin = {-1, -1, 0};
    noun->mBbox.mMax = {1, 1, 2};
    noun->mGraphicsScale = 1.5f;
    box->mPosition = {1, 2, 3};
    box->mScale = 2.0f;
    SetGlobalObject("box", box);
    // Taken from the rule function and not written as a number, so this test checks where the
    // points lie and not how the height is worked out.
    const double height = Gameplay::GetObjectHeight(*box);
    // With a height of 0 the centre, the overhead point and the position would be the same, and
    // the checks below would prove nothing.
    ASSERT_GT(height, 0.0);
    EXPECT_THAT(Values("nGameObject.GetCenterPoint(box)"), Near(V{1, 2, 3 + height / 2}));
    EXPECT_THAT(Values("nGameObject.GetOverheadPosition(box)"), Near(V{1, 2, 3 + height}));
    // The noun's graphics scale times the object's own scale: 1.5 x 2 = 3.
    EXPECT_THAT(Values("nGameObject.GetGraphicsScale(box)"), Near(V{3}));
    // The box was never turned, so its right is +x and its up is +z, which fits the unturned
    // facing of +y.
    EXPECT_THAT(Values("nGameObject.GetRightDirection(box)"), Near(V{1, 0, 0}));
    EXPECT_THAT(Values("nGameObject.GetUpDirection(box)"), Near(V{0, 0, 1}));
    EXPECT_THAT(Values("nGameObject.GetFootprintRadius(box)"), Near(V{Gameplay::GetObjectFootprintRadius(*box)}));

    // The gravity well's three numbers: reach, push on ballistic objects, push on the others.
    EXPECT_EQ(Run("nGameObject.SetGravityForce(box, 4, 5, 6)"), ""); // none: nothing
    cGameObject* well = Spawn(); // an object without a noun has a well
    ASSERT_NE(well->mGravityForce, nullptr);
    SetGlobalObject("well", well);
    EXPECT_EQ(Run("nGameObject.SetGravityForce(well, 4, 5, 6)"), "");
    EXPECT_EQ(well->mGravityForce->mRadius, 4.0f);
    EXPECT_EQ(well->mGravityForce->mForce, 5.0f);
    EXPECT_EQ(well->mGravityForce->mForceForMover, 6.0f);
    // Navigation collision needs locomotion and re-applies the mover settings.
    EXPECT_EQ(Run("nGameObject.SetNavCollision(box, false)"), "");
    // Without locomotion the call is accepted but leaves the flag alone.
    EXPECT_FALSE(box->mDisableRepulsion);
    ASSERT_NE(cLocomotionData::AddToObject(box), nullptr);
    // Emptied so that the exact comparison below sees only what SetNavCollision causes, not
    // entries from the steps before.
    mNeighbours.mNavigation.mLog.clear();
    EXPECT_EQ(Run("nGameObject.SetNavCollision(box, false)"), "");
    // The flag has the opposite sense of the argument: collision false means repulsion disabled.
    EXPECT_TRUE(box->mDisableRepulsion);
    EXPECT_EQ(mNeighbours.mNavigation.mLog, std::vector<std::string>{"settings " + std::to_string(box->mHandle)});
}

} // namespace
