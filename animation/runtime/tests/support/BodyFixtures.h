#pragma once
// A body test fixture: procedural animation's stand-in with body procedures, the runtime's
// globals, the checked-in rigs and bodies that release themselves.

#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"
#include "animation/runtime/tests/support/RigFixtures.h"

#include <gtest/gtest.h>

struct BodyDeleter
{
    void operator()(cCreatureInstance* body) const { body->Release(); }
};
using BodyPtr = std::unique_ptr<cCreatureInstance, BodyDeleter>;

class BodyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFake.AddStandardCapabilityNames();
        mFake.mBodyProcedures = true;
        ASSERT_TRUE(InitAnimGlobals());
    }
    void TearDown() override
    {
        mBodies.clear();
        mRigs.clear();
        ShutdownAnimGlobals();
    }

    cCreatureRig* LoadRig(const std::string& file)
    {
        RigPtr rig = MakeRig();
        EXPECT_TRUE(LoadRigFromFile(*rig, RigFixturePath(file).c_str()));
        mRigs.push_back(std::move(rig));
        return mRigs.back().get();
    }
    cCreatureRig* LoadRigText(const std::string& text)
    {
        RigPtr rig = MakeRig();
        EXPECT_TRUE(LoadRigFromFile(*rig, WriteRigText(text, std::to_string(mRigs.size())).c_str()));
        mRigs.push_back(std::move(rig));
        return mRigs.back().get();
    }
    // A body (held by the test), bound to the rig at p with the identity rotation when given.
    cCreatureInstance* NewBody(cCreatureRig* rig = nullptr, const float* p = nullptr,
                               const CreatureGroundQuery* ground = nullptr)
    {
        cCreatureInstance* body = new cCreatureInstance();
        body->AddRef();
        mBodies.emplace_back(body);
        if (rig)
        {
            const float origin[3] = {0, 0, 0};
            const float identity[4] = {0, 0, 0, 1};
            EXPECT_TRUE(body->Bind(rig, p ? p : origin, identity, ground));
        }
        return body;
    }

    FakeProceduralAnim mFake;
    std::vector<RigPtr> mRigs;
    std::vector<BodyPtr> mBodies;
};
