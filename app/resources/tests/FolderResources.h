#pragma once
// A resource manager of its own for a test, published while the object lives, over one scratch
// folder of loose records (file names "0xGROUP!0xINSTANCE.ext", the extension a type's name).

#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

class FolderResources
{
public:
    // The files (written with a one-byte body) are records of the type named by the extension.
    FolderResources(const char16_t* extension, uint32_t type, std::initializer_list<const char*> files)
    {
        for (const char* name : files)
            mScratch.WriteFile(name, "x");
        mbReady = mResources.Initialize();
        mpPrevious = ResourceManager::Set(&mResources);
        mpFolder = new DatabaseDirectoryFiles(mScratch.Wide().c_str());
        mpFolder->SetTypeName(extension, type);
        mbReady = mbReady && mpFolder->Init() && mpFolder->Open(1, 3, false) &&
                  mResources.RegisterDatabase(true, mpFolder, 1);
        EXPECT_TRUE(mbReady) << "the scratch folder is not a database of the resource manager";
    }
    ~FolderResources()
    {
        mResources.RegisterDatabase(false, mpFolder, 1);
        mpFolder->Close();
        mpFolder->Release();
        ResourceManager::Set(mpPrevious);
        mResources.Shutdown();
    }
    FolderResources(const FolderResources&) = delete;
    FolderResources& operator=(const FolderResources&) = delete;

    bool IsReady() const { return mbReady; }

private:
    Zo::Test::ScratchDirectory mScratch;
    ResourceManager mResources;
    ResourceManager* mpPrevious = nullptr;
    DatabaseDirectoryFiles* mpFolder = nullptr;
    bool mbReady = false;
};
