/*
 * Checks that a fake model loader is the installed one exactly while it lives, and that it hands
 * out models by key.
 */
#include "skinner/CreatureModelLoading.h"

#include "skinner/tests/support/FakeCreatureModelLoader.h"

#include <gtest/gtest.h>

namespace {

TEST(CreatureModelLoadingTest, TheInstalledLoaderHandsOutModelsByKeyWhileItLives)
{
    EXPECT_EQ(GetCreatureModelLoader(), nullptr);
    {
        // Constructing the fake installs it; the end of this block removes it again.
        FakeCreatureModelLoader loader;
        ASSERT_EQ(GetCreatureModelLoader(), &loader);
        CreatureModelDescription description;
        description.instanceId = 0x51;
        FakeCreatureModel& added = loader.Add({0x51, 0x2B978C46u, 0x40626200u}, description);

        ICreatureModel* model = nullptr;
        ASSERT_TRUE(GetCreatureModelLoader()->LoadCreatureModelByKey({0x51, 0x2B978C46u, 0x40626200u}, &model,
                                                                     kCreatureModelLoadForRig));
        ASSERT_EQ(model, &added);
        // The one reference is the caller's, given back by Release below.
        EXPECT_EQ(added.mRefCount, 1);
        EXPECT_EQ(model->GetResourceKey().mGroup, 0x40626200u);
        EXPECT_EQ(model->GetDescription().instanceId, 0x51u);
        model->Release();

        // model still holds the old pointer, so the null check shows that a failed load clears it.
        // The failed request is recorded too.
        EXPECT_FALSE(GetCreatureModelLoader()->LoadCreatureModelByKey({0x52, 0x2B978C46u, 0}, &model, 1));
        EXPECT_EQ(model, nullptr);
        ASSERT_EQ(loader.mRequests.size(), 2u);
        EXPECT_EQ(loader.mRequests[0].second, kCreatureModelLoadForRig);
    }
    EXPECT_EQ(GetCreatureModelLoader(), nullptr);
}

} // namespace
