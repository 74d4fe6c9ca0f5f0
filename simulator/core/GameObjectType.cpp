/*
 * Describes the replicated state of a game object as a table of fields with offsets, send classes,
 * defaults and hooks, registered as one type descriptor. The constructor of a static object fills
 * and registers the table, so no other code has to call it. Later a send hook decides whether
 * position and orientation are due, and receive hooks handle server times and pass a new repulsion
 * flag on to path finding.
 */
#include "simulator/core/GameObjectType.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/NativeField.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "ai/navigation/IObjectNavigation.h"

#include <cstddef>
#include <cstring>

namespace OV {

TypeDescriptor gorveltarnObjectType;

namespace {

constexpr uint32_t kSnapshotOnly = 1;
constexpr uint32_t kEveryTick = 3;
constexpr uint32_t kEvery100Ms = 4;
constexpr uint32_t kEvery5000Ms = 8;
constexpr uint32_t kScaleOne = 0x3F800000u; // 1.0f

const cOVVector3 kZeroVector = {0.0f, 0.0f, 0.0f};
const cOVQuaternion kIdentity = {0.0f, 0.0f, 0.0f, 1.0f};

// Filled at run time in index order. Adding, removing or moving an entry shifts the indices after
// it, so both ends of a connection must use the same table.
FieldDescriptor gFields[kGameObjectFieldCount];

FieldDescriptor Vector(const char* typeName, uint32_t size, const char* name, size_t offset, uint32_t kind,
                       const void* value)
{
    FieldDescriptor f = NativeField(typeName, size, name, offset, kind);
    // The default holds the address of the value, not a copy, so the value must live as long as
    // the table; the callers pass namespace-scope constants.
    f.mDefault = {0, value, 1};
    return f;
}

struct cGameObjectType
{
    cGameObjectType()
    {
        using G = cGameObject;
        // The next field index. Where a field gets a hook, the first statement stores at i without
        // advancing, and the second adds the hook to that same entry and steps on.
        uint32_t i = 0;
        gFields[i++] = NativeField("uint8_t", 1, "mTeam", offsetof(G, mTeam), kEveryTick);
        gFields[i++] = NativeField("bool", 1, "mbPlayerControlled", offsetof(G, mbPlayerControlled), kEveryTick);
        gFields[i++] = NativeField("uint32_t", 4, "mInputSyncStamp", offsetof(G, mInputSyncStamp), kEveryTick);
        gFields[i++] = NativeField("uint8_t", 1, "mPlayerIdx", offsetof(G, mPlayerIdx), kSnapshotOnly);
        gFields[i++] = Vector("cOVVector3", 12, "mLinearVelocity", offsetof(G, mLinearVelocity), kSnapshotOnly,
                              &kZeroVector);
        gFields[i++] = Vector("cOVVector3", 12, "mAngularVelocity", offsetof(G, mAngularVelocity), kSnapshotOnly,
                              &kZeroVector);
        gFields[i] = Vector("cOVVector3", 12, "mPosition", offsetof(G, mPosition), kEvery5000Ms, &kZeroVector);
        gFields[i++].mShouldSend = &G::ShouldSendTransform;
        gFields[i] = Vector("cOVQuaternion", 16, "mOrientation", offsetof(G, mOrientation), kEvery5000Ms, &kIdentity);
        gFields[i++].mShouldSend = &G::ShouldSendTransform;
        // This default agrees with what InitDefaults gives a record, as do those of mOrientation,
        // mVisible and mbHasCollision; change them together.
        gFields[i] = NativeField("float", 4, "mScale", offsetof(G, mScale), kEvery100Ms, kScaleOne);
        gFields[i++].mEditInfo = NewFieldEditInfo(true, 0.0f, 100.0f);
        gFields[i++] = NativeField("uint32_t", 4, "mLastAnimationState", offsetof(G, mLastAnimationState), kEveryTick);
        gFields[i] =
            NativeField("uint64_t", 8, "mLastAnimationPlayTimeMs", offsetof(G, mLastAnimationPlayTimeMs), kEveryTick);
        // The value is a server time, which the hook maps through the converter that
        // cGameSimulator::Create installs.
        gFields[i++].mOnReceive = ReceiveServerTimeField;
        gFields[i++] = NativeField("uint32_t", 4, "mOverrideMoveIdleAnimationState",
                                   offsetof(G, mOverrideMoveIdleAnimationState), kEveryTick);
        gFields[i++] = NativeField("uint32_t", 4, "mGraphicsState", offsetof(G, mGraphicsState), kEveryTick);
        gFields[i] = NativeField("uint64_t", 8, "mGraphicsStateStartTimeMs", offsetof(G, mGraphicsStateStartTimeMs),
                                 kEveryTick);
        gFields[i++].mOnReceive = ReceiveServerTimeField;
        gFields[i] = NativeField("uint64_t", 8, "mNewGraphicsStateStartTimeMs",
                                 offsetof(G, mNewGraphicsStateStartTimeMs), kEveryTick);
        gFields[i++].mOnReceive = ReceiveServerTimeField;
        gFields[i++] = NativeField("bool", 1, "mVisible", offsetof(G, mVisible), kEveryTick, DefaultFromBool(true));
        gFields[i++] =
            NativeField("bool", 1, "mbHasCollision", offsetof(G, mbHasCollision), kEveryTick, DefaultFromBool(true));
        gFields[i++] = NativeField("tObjID", 4, "mOwnerID", offsetof(G, mOwnerID), kEveryTick);
        gFields[i++] = NativeField("uint8_t", 1, "mMovementType", offsetof(G, mMovementType), kEveryTick);
        gFields[i] = NativeField("bool", 1, "mDisableRepulsion", offsetof(G, mDisableRepulsion), kEveryTick);
        gFields[i++].mOnReceive = &G::ApplyDisableRepulsion;
        gFields[i++] = NativeField("uint32_t", 4, "mInteractableState", offsetof(G, mInteractableState), kEveryTick);
        gFields[i++] =
            NativeField("uint32_t", 4, "sourceMarkerKey.markerId", offsetof(G, mSourceMarkerId), kSnapshotOnly);
        // Here i is 22, the size of gFields. A further field needs kGameObjectFieldCount raised
        // with it, or it would be written past the end of the array.
        RegisterTypeDescriptor(gorveltarnObjectType, "orveltarnObject",
                               Zo::StdC::FNV1HashString8NoCase("orveltarnObject"), gFields, i, sizeof(cGameObject),
                               &kSharedTypeHooks);
    }
};

// Defined after gFields and the default constants, because objects of one source file are
// initialised in order and this constructor uses them.
const cGameObjectType gGameObjectType;

} // namespace

} // namespace OV

// Keeps this object in every program that links the library (see CMakeLists.txt).
extern "C" const int qm_game_object_type_anchor = 1;

bool cGameObject::ShouldSendTransform(const void* record, const OV::FieldDescriptor& field, const void*)
{
    const auto* object = static_cast<const cGameObject*>(record);
    return object->mMovementType == 0 && cGameSimulator::IsTickPeriodDue(field.mKind);
}

bool cGameObject::ApplyDisableRepulsion(void* record, const OV::FieldDescriptor&, void*, const void* source)
{
    auto* object = static_cast<cGameObject*>(record);
    uint8_t byte;
    std::memcpy(&byte, source, 1);
    // Comparing the byte with 0 turns a received 2 into true instead of storing a bit pattern that
    // is no valid bool.
    object->mDisableRepulsion = byte != 0;
    // With no current simulator or no navigation, the flag is stored and the mover settings are
    // left alone.
    if (IObjectNavigation* navigation = cGameSimulator::GetCurrentNavigation())
        navigation->UpdateNavMoverSettings(*object);
    return true;
}
