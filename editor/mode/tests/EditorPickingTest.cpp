// What the editor mode picks under the pointer: handles against parts, limb parts, the skin.

#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/model/handles/EditorPartHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/IPartSkins.h"
#include "editor/mode/tests/support/ScriptedPickWorld.h"
#include "editor/model/EditorModel.h"
#include "editor/tools/spine/SpineEndHandle.h"
#include "editor/tools/spine/SpinePhysicsWorld.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "graphics/core/maths/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace editormodetest;
namespace G = EditorPickGroups;

class cTestHandle final : public cEditorPartHandle
{
public:
    explicit cTestHandle(uint32_t kind) : mKind(kind) {}
    uint32_t GetTypeId() const override { return mKind; }
    uint32_t mKind;
};

// Skins hit at one distance along the same ray, naming one part.
class cScriptedSkins final : public IPartSkins
{
public:
    void SetMaterialForPart(cEditorRigblock*, uint32_t) override {}
    bool PickSkins(int32_t kind, const float start[3], const float direction[3], float hit[3], float[3],
                   float& distance) override
    {
        if (kind != 1 || mDistance < 0)
            return false;
        for (int i = 0; i < 3; ++i)
            hit[i] = start[i] + mDistance * direction[i];
        distance = mDistance;
        return true;
    }
    cEditorRigblock* FindPartInSkins(int32_t, const float[3]) override { return mpPart; }
    float mDistance = -1;
    cEditorRigblock* mpPart = nullptr;
};

struct Picking : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        mode->SetMainModelWorld(&scripted.world);
    }
    void TearDown() override
    {
        mode->SetMainModelWorld(nullptr);
        for (cEditorRigblock* part : parts)
            for (cEditorRigblock* child : tEditorVector<cEditorRigblock*>(part->GetChildren()))
                part->RemoveChild(child);
        for (cEditorRigblock* part : parts)
            part->Release();
        for (cTestHandle* handle : handles)
            handle->Release();
        EditorModeFixture::TearDown();
    }
    cEditorRigblock* Part()
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        parts.push_back(part);
        return part;
    }
    cTestHandle* Handle(cEditorRigblock* part, uint32_t kind = cEditorPartHandle::kSizeHandleTypeId)
    {
        auto* handle = new cTestHandle(kind);
        handle->AddRef();
        handle->mpPart = part;
        handles.push_back(handle);
        return handle;
    }
    // The part owns the handle as its size handle.
    static void Own(cEditorRigblock* part, cTestHandle* handle)
    {
        handle->AddRef();
        part->mpSizeHandle = handle;
    }

    ScriptedWorld scripted;
    std::vector<cEditorRigblock*> parts;
    std::vector<cTestHandle*> handles;
};

TEST_F(Picking, AnEmptyWorldOrNoWorldGivesAnEmptyAnswer)
{
    for (bool withWorld : {true, false})
    {
        mode->SetMainModelWorld(withWorld ? &scripted.world : nullptr);
        const cEditorPickRecord answer = mode->PickPart(10, 20, false);
        EXPECT_EQ(answer.mpPart, nullptr);
        EXPECT_EQ(answer.mpHandle, nullptr);
        EXPECT_EQ(answer.mbSkin, 0);
        EXPECT_EQ(answer.mDistance, -1);
    }
}

TEST_F(Picking, APartAndAHandleAtOneDistanceGiveTheHandleOnlyByTheOwnerRule)
{
    struct Case
    {
        bool mbPartOwnsAHandle;
        bool mbOwnsThePickedOne;
        bool mbHandlePartHasParent;
        bool mbHandleWins;
    };
    const Case cases[] = {
        {false, false, false, false}, {false, false, true, false}, {true, true, false, true},
        {true, false, true, true},    {true, false, false, false},
    };
    for (const Case& c : cases)
    {
        cEditorRigblock* part = Part();
        cEditorRigblock* handlePart = Part();
        cTestHandle* picked = Handle(handlePart);
        if (c.mbHandlePartHasParent)
            Part()->AddChild(handlePart);
        if (c.mbPartOwnsAHandle)
            Own(part, c.mbOwnsThePickedOne ? picked : Handle(part));
        scripted.objects.clear();
        scripted.Add({G::kHandles}, picked, 5);
        scripted.Add({G::kParts}, part, 5);
        const cEditorPickRecord answer = mode->PickPart(1, 1, false);
        if (c.mbHandleWins)
        {
            EXPECT_EQ(answer.mpHandle, picked);
            EXPECT_EQ(answer.mpPart, nullptr);
        }
        else
        {
            EXPECT_EQ(answer.mpPart, part);
            EXPECT_EQ(answer.mpHandle, nullptr);
        }
        EXPECT_FLOAT_EQ(answer.mPoint[1], -5.0f);
    }
}

// A rotation ring is picked only where the pointer ray meets the ring, not anywhere in the
// sphere round it that the world answers for: a ring model of radius 0.3 round its y axis, its
// tube 0.012 thick (its box), at the origin, in front of a part. Worked by hand: a ray along +y
// at x = 0.3 runs through the tube; at 0.33 it passes 0.03 from the middle line, within an
// eighth of the radius (0.0375); at 0.36, 0.06 off, it misses, and through the middle it runs
// down the ring's hole; turned a quarter about x, the ring stands across the ray's way, which
// meets it at (0, -0.3, 0). A ring without a model keeps the world's answer.
TEST_F(Picking, ARotationRingIsPickedWhereTheRayMeetsItsRing)
{
    struct Case
    {
        float mX;
        bool mbTurned;
        bool mbModel;
        bool mbRingWins;
    };
    const Case cases[] = {
        {0.3f, false, true, true},  {0.33f, false, true, true}, {0.36f, false, true, false},
        {0.0f, false, true, false}, {0.0f, true, true, true},   {0.0f, false, false, true},
    };
    cEditorRigblock* part = Part();
    cEditorRigblock* ringPart = Part();
    cTestHandle* ring = Handle(ringPart, cEditorPartHandle::kAxisHandleTypeId);
    EditorInstance model;
    const float box[6] = {-0.3f, -0.012f, -0.3f, 0.3f, 0.012f, 0.3f};
    std::copy(box, box + 6, model.mBox);
    // The ring's model is among the handle models and the handle shapes alike.
    for (const uint32_t group : {G::kHandles, G::kHandleShapesE})
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mX);
        Matrix3 quarter; // model y to world z, model z to world -y
        quarter.Row(1)[1] = 0, quarter.Row(1)[2] = 1;
        quarter.Row(2)[1] = -1, quarter.Row(2)[2] = 0;
        model.mTransform = Transform();
        if (c.mbTurned)
            model.mTransform.SetRotation(quarter);
        ring->mpModelA = c.mbModel ? &model : nullptr;
        scripted.objects.clear();
        scripted.Add({group}, ring, 9);
        scripted.Add({G::kParts}, part, 12);
        mode->mRayOrigin[0] = mode->mRayEnd[0] = c.mX;
        const cEditorPickRecord answer = mode->PickPart(1, 1, false);
        EXPECT_EQ(answer.mpHandle, c.mbRingWins ? ring : nullptr);
        EXPECT_EQ(answer.mpPart, c.mbRingWins ? nullptr : part);
    }
    ring->mpModelA = nullptr;
}

// The spine's end handles are the spine's and in no part's handle list: a ray onto a handle's
// arrow, nearer than a part behind it, picks that end's handle.
TEST_F(Picking, ASpineEndHandleUnderThePointerIsPicked)
{
    // The end handles' look (the tuning's default key names it): two models.
    cPropertyList& look = properties.List(0, 0);
    ZoVariant a, b;
    a.SetKey({0x111, 0, 0});
    b.SetKey({0x222, 0, 0});
    look.SetProperty(cEditorPartHandle::kPropModelKeyA, a);
    look.SetProperty(cEditorPartHandle::kPropModelKeyB, b);
    look.SetProperty(cEditorPartHandle::kPropShowModelB, ZoVariant(true));
    auto* model = new cEditorModel;
    model->AddRef();
    cEditorRigblock* head = Part();
    cEditorRigblock* tail = Part();
    for (cEditorRigblock* vertebra : {head, tail})
    {
        vertebra->SetModel(model);
        vertebra->SetFlag(cEditorRigblock::kFlagBody, true);
        vertebra->mpModelWorld = &scripted.world;
        scripted.world.AddRef();
        model->AddRigblock(vertebra);
    }
    head->AddChild(tail);
    zostl::IntrusivePtrReset(mode->mpSpinePhysics);
    mode->mpSpinePhysics = CreateSpinePhysicsWorld();
    ASSERT_NE(mode->mpSpinePhysics, nullptr);
    mode->mpSpinePhysics->AddRef();
    cSpinePhysicsWorld* spine = mode->mpSpinePhysics;
    spine->InitFromParts(model, 0);
    cSpineEndHandle* tailHandle = spine->GetEndHandle(tail);
    ASSERT_NE(tailHandle, nullptr);
    ASSERT_NE(tailHandle->GetModelB(), nullptr);
    scripted.AddNamed({G::kHandles}, tailHandle->GetModelB(), 5);
    scripted.Add({G::kParts}, tail, 7);
    const cEditorPickRecord answer = mode->PickPart(1, 1, false);
    EXPECT_EQ(answer.mpHandle, tailHandle);
    EXPECT_EQ(answer.mpPart, nullptr);
    // Another instance in the handles' group is no handle at all.
    scripted.objects.clear();
    EditorInstance stranger;
    scripted.AddNamed({G::kHandles}, &stranger, 5);
    EXPECT_EQ(mode->PickPart(1, 1, false).mpHandle, nullptr);
    spine->Clear();
    head->RemoveChild(tail);
    model->ClearRigblocks();
    model->Release();
}

TEST_F(Picking, ANearerPartWinsOverAHandleBehindIt)
{
    cEditorRigblock* part = Part();
    cTestHandle* handle = Handle(Part());
    Own(part, handle);
    scripted.Add({G::kHandles}, handle, 8);
    scripted.Add({G::kParts}, part, 4);
    EXPECT_EQ(mode->PickPart(1, 1, false).mpHandle, handle);
    // Handles off: only the part is looked for.
    EXPECT_EQ(mode->PickPart(1, 1, true).mpPart, part);
}

TEST_F(Picking, LimbPartsArePickedOnlyWhileTheLimbToolsAreEnabled)
{
    cEditorRigblock* limb = Part();
    limb->SetFlag(8, true);
    scripted.Add({G::kParts}, limb, 3);
    struct Case
    {
        std::vector<uint32_t> mTools;
        bool mbPicked;
    };
    const Case cases[] = {
        {{}, false}, {{0x6125EE88u}, false}, {{0x8665F54Du}, true}, {{0xE931544Du}, true}};
    for (const Case& c : cases)
    {
        mode->mSettings.mEnabledTools = c.mTools;
        EXPECT_EQ(mode->PickPart(1, 1, false).mpPart, c.mbPicked ? limb : nullptr);
    }
    // A part hanging below a limb joint counts too; one off the body's chain does not.
    cEditorRigblock* joint = Part();
    joint->SetFlag(31, true);
    limb->SetFlag(8, false);
    limb->SetFlag(11, true);
    limb->SetFlag(31, true);
    limb->AddChild(joint);
    EXPECT_TRUE(IsInLimb(joint));
    joint->SetFlag(31, false);
    EXPECT_FALSE(IsInLimb(joint));
    EXPECT_FALSE(IsInLimb(nullptr));
}

TEST_F(Picking, TheSkinWinsWhenItIsNearerThanThePart)
{
    cEditorRigblock* worldPart = Part();
    cEditorRigblock* skinPart = Part();
    cScriptedSkins skins;
    skins.mpPart = skinPart;
    mode->mpSkins = &skins;
    scripted.Add({G::kParts}, worldPart, 6);

    skins.mDistance = 2; // the ray has length 100: the skin lies at 2 along the unit direction
    cEditorPickRecord answer = mode->PickPart(1, 1, false);
    EXPECT_EQ(answer.mpPart, skinPart);
    EXPECT_EQ(answer.mbSkin, 1);
    EXPECT_FLOAT_EQ(answer.mPoint[1], -8.0f);

    skins.mDistance = 7;
    answer = mode->PickPart(1, 1, false);
    EXPECT_EQ(answer.mpPart, worldPart);
    EXPECT_EQ(answer.mbSkin, 0);

    // The skin alone, with no part of its own there: no part, but the press lies on the skin.
    scripted.objects.clear();
    skins.mpPart = nullptr;
    answer = mode->PickPart(1, 1, false);
    EXPECT_EQ(answer.mpPart, nullptr);
    EXPECT_EQ(answer.mbSkin, 1);
    mode->mpSkins = nullptr;
}

TEST_F(Picking, RayHitsModelIsTrueOnTheSkinOrAPart)
{
    cScriptedSkins skins;
    mode->mpSkins = &skins;
    EXPECT_FALSE(mode->RayHitsModel(1, 1));
    skins.mDistance = 3;
    EXPECT_TRUE(mode->RayHitsModel(1, 1));
    skins.mDistance = -1;
    scripted.Add({G::kParts}, Part(), 3);
    EXPECT_TRUE(mode->RayHitsModel(1, 1));
    mode->mbHasRay = false;
    EXPECT_FALSE(mode->RayHitsModel(1, 1));
    mode->mpSkins = nullptr;
}

TEST_F(Picking, AShapeBehindAPartIsKeptOnlyForItsOwnRelatives)
{
    // A handle shape at 6 behind a part at 4: the part hides the shape unless the shape is of
    // group C on the part (flag 52) or its parent.
    cEditorRigblock* parent = Part();
    cEditorRigblock* child = Part();
    parent->AddChild(child);
    cTestHandle* shape = Handle(parent, cEditorPartHandle::kAxisHandleTypeId);
    scripted.Add({G::kHandleShapesC}, shape, 6);
    scripted.Add({G::kParts}, child, 4);
    EXPECT_EQ(mode->PickPart(1, 1, false).mpHandle, nullptr);
    child->SetFlag(11, true);
    const cEditorPickRecord answer = mode->PickPart(1, 1, false);
    EXPECT_EQ(answer.mpHandle, shape);
    EXPECT_EQ(answer.mpPart, nullptr); // an axis handle ends the part search
}

} // namespace
