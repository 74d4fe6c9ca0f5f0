#pragma once
// A spine world over a model of a known size, with a tuning list the test may fill and small
// vertebrae of a chosen size.

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/spine/SpinePhysicsWorld.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

// A camera at x = 5 looking along -x: the screen point (x, y) is the plane point (y, z) = (x, y).
inline bool SideRay(float x, float y, float origin[3], float direction[3])
{
    origin[0] = 5;
    origin[1] = x;
    origin[2] = y;
    direction[0] = -1;
    direction[1] = 0;
    direction[2] = 0;
    return true;
}

class SpineTest : public ::testing::Test
{
protected:
    SpineTest()
    {
        mModel = new cEditorModel;
        mModel->AddRef();
        mModel->SetBoundsWidth(4.0f);
        mModel->SetBoundsFloor(-2.0f);
        mModel->SetBoundsCeiling(2.0f);
    }
    ~SpineTest() override
    {
        if (mWorld)
        {
            mWorld->Clear();
            mWorld->Release();
        }
        mModel->Release();
    }

    // The spine tuning list, made on first use.
    cPropertyList* Tuning()
    {
        if (!mTuning)
        {
            mTuning = new cPropertyList;
            mTuning->AddRef();
            mTuning->SetResourceKey(Zo::ResourceKey{cSpinePhysics::kTuningInstance, 0, cSpinePhysics::kTuningGroup});
            mManager.Add(mTuning);
            mTuning->Release();
        }
        return mTuning;
    }

    template <class World = cSpinePhysicsWorld>
    World* MakeWorld(int32_t count, float size = 0.1f)
    {
        auto* world = new World;
        world->AddRef();
        mWorld = world;
        world->SetVertebraLoader([this, size](cEditorModel* model, float) {
            auto* part = new cEditorRigblock;
            part->SetModel(model);
            part->SetFlag(cEditorRigblock::kFlagBody, true);
            part->mScale = size;
            part->mMinSize = 0.05f;
            part->mMaxSize = 2.0f;
            ++mLoaded;
            return part;
        });
        world->InitFromModel(mModel, 0, count);
        return world;
    }

    std::vector<cEditorRigblock*> Chain() const
    {
        std::vector<cEditorRigblock*> out;
        for (cEditorRigblock* p = mWorld->GetHead(); p; p = cEditorRigblock::FindFlaggedChild(p))
            out.push_back(p);
        return out;
    }

    static int CountHinges(const cSpinePhysicsWorld* world)
    {
        int n = 0;
        for (const b2Joint* j = world->GetWorld()->GetJointList(); j; j = j->GetNext())
            n += j->GetType() == e_revoluteJoint ? 1 : 0;
        return n;
    }

    KernelTest::FakePropertyManager mManager;
    cPropertyList* mTuning = nullptr; // held by the manager
    cEditorModel* mModel = nullptr;
    cSpinePhysicsWorld* mWorld = nullptr;
    int mLoaded = 0;
};
