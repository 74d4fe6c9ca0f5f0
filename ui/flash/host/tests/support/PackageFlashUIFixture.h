#pragma once
// The Flash UI started on the headless kit over the data folder's built UI package, as the
// program starts it: the container, the font movie and every movie a test loads are read from
// the package. Every test fails on a misuse of the kit.

#include "ui/flash/host/FlashUI.h"

#include "compat/flashkit/KitLoader.h"
#include "compat/flashkit/KitRenderer.h"
#include "compat/flashkit/MovieStore.h"

#include "app/kernel/AppDirectories.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

class cPackageFlashUIFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearAppDirectories();
        SetAppDirectory(kAppDirData, u"/game/Data");
        ASSERT_TRUE(mResources.Initialize());
        mPackage = new DatabasePackedFile();
        mPackage->AddRef();
        mPackage->Init();
        const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/UI.package";
        mPackage->SetPath(ConvertToString16FromString8(path).c_str());
        ASSERT_TRUE(mPackage->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;
        ASSERT_TRUE(mResources.RegisterDatabase(true, mPackage, 100));
        cFlashStart start;
        start.mpKit = &mKit;
        start.mpSystem = &mSystem;
        start.mpResources = &mResources;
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
        if (mPackage)
        {
            mResources.RegisterDatabase(false, mPackage, 0);
            mPackage->Close();
            mPackage->Release();
        }
        mResources.Shutdown();
        ClearAppDirectories();
        for (const std::string& misuse : mKit.Misuses())
            ADD_FAILURE() << misuse;
    }

    ResourceManager mResources;
    DatabasePackedFile* mPackage = nullptr;
    FlashKit::cMovieStore mKit;
    FlashKit::cKitSystem mSystem;
    FlashKit::cStockRenderer mRenderer;
    cFlashUI mUI;
    bool mStarted = false;
};
