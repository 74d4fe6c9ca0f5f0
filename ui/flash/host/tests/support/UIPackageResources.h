#pragma once
// The data folder's built UI package as the program reads it: the data folder set, a resource
// manager started, and the package opened and registered with it. Close undoes every step that
// was taken, so a fixture calls it in its teardown whether Open went through or not.

#include "app/kernel/AppDirectories.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

class cUIPackageResources
{
public:
    ::testing::AssertionResult Open()
    {
        ClearAppDirectories();
        SetAppDirectory(kAppDirData, u"/game/Data");
        if (!mResources.Initialize())
            return ::testing::AssertionFailure() << "the resource manager does not start";
        mpPackage = new DatabasePackedFile();
        mpPackage->AddRef();
        mpPackage->Init();
        const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/UI.package";
        mpPackage->SetPath(ConvertToString16FromString8(path).c_str());
        if (!mpPackage->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false))
            return ::testing::AssertionFailure() << "cannot open " << path;
        if (!mResources.RegisterDatabase(true, mpPackage, 100))
            return ::testing::AssertionFailure() << path << " is not taken by the resource manager";
        return ::testing::AssertionSuccess();
    }

    void Close()
    {
        if (mpPackage)
        {
            mResources.RegisterDatabase(false, mpPackage, 0);
            mpPackage->Close();
            mpPackage->Release();
            mpPackage = nullptr;
        }
        mResources.Shutdown();
        ClearAppDirectories();
    }

    ResourceManager mResources;
    DatabasePackedFile* mpPackage = nullptr;
};
