#pragma once
// The Flash UI started on the headless kit over the data folder's built UI package, as the
// program starts it: the container, the font movie and every movie a test loads are read from
// the package. Every test fails on a misuse of the kit.

#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/tests/support/UIPackageResources.h"

#include "compat/flashkit/KitLoader.h"
#include "compat/flashkit/KitRenderer.h"
#include "compat/flashkit/MovieStore.h"


#include <gtest/gtest.h>

#include <string>

class cPackageFlashUIFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mPackage.Open());
        cFlashStart start;
        start.mpKit = &mKit;
        start.mpSystem = &mSystem;
        start.mpResources = &mPackage.mResources;
        start.mpRenderer = &mRenderer;
        start.mWidth = 1024;
        start.mHeight = 768;
        ASSERT_TRUE(mUI.Start(start)) << mUI.GetStartProblem();
        mStarted = true;
    }
    void TearDown() override
    {
        if (mStarted)
            mUI.Stop();
        mPackage.Close();
        for (const std::string& misuse : mKit.Misuses())
            ADD_FAILURE() << misuse;
    }

    cUIPackageResources mPackage;
    FlashKit::cMovieStore mKit;
    FlashKit::cKitSystem mSystem;
    FlashKit::cStockRenderer mRenderer;
    cFlashUI mUI;
    bool mStarted = false;
};
