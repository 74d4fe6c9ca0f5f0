#pragma once
// The string tables of the default data's locale (Locale/en-us/Text.package of the built data
// folder), reachable as the program reaches them: a resource manager with the string table
// factory and that package is the App's while the object lives, so a cLocalizedAssetString
// finds its table through it.

#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/StringTableFactory.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

class cDefaultStringTables
{
public:
    cDefaultStringTables()
    {
        mpResources = new ResourceManager;
        mpFactory = new cStringTableFactory;
        mpFactory->AddRef();
        mpResources->RegisterFactory(true, mpFactory, 0);
        mpPackage = new DatabasePackedFile();
        mpPackage->AddRef();
        mpPackage->Init();
        const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/Locale/en-us/Text.package";
        mpPackage->SetPath(ConvertToString16FromString8(path).c_str());
        mOpen = mpPackage->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false);
        if (mOpen)
            mpResources->RegisterDatabase(true, mpPackage, 100);
        else
            ADD_FAILURE() << "cannot open " << path;
        mpPrevious = ResourceManager::Set(mpResources);
    }
    ~cDefaultStringTables()
    {
        ResourceManager::Set(mpPrevious);
        if (mOpen)
        {
            mpResources->RegisterDatabase(false, mpPackage, 100);
            mpPackage->Close();
        }
        mpPackage->Release();
        mpResources->RegisterFactory(false, mpFactory, 0);
        mpFactory->Release();
        mpResources->Release();
    }
    cDefaultStringTables(const cDefaultStringTables&) = delete;
    cDefaultStringTables& operator=(const cDefaultStringTables&) = delete;

    // The text of string stringId of table tableId as a cLocalizedAssetString shows it
    // (cLocalizedAssetString::kPlaceholder when the table or the string is missing).
    static std::u16string Text(uint32_t tableId, uint32_t stringId)
    {
        cLocalizedAssetString text;
        text.Set(tableId, stringId);
        const char16_t* shown = text.GetText();
        return shown ? shown : u"";
    }

private:
    ResourceManager* mpResources = nullptr;
    ResourceManager* mpPrevious = nullptr;
    cStringTableFactory* mpFactory = nullptr;
    DatabasePackedFile* mpPackage = nullptr;
    bool mOpen = false;
};
