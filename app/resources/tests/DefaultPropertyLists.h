#pragma once
// Loads the property lists of some groups from the default data's property package into a test
// property manager, as the program finds them there.

#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// The lists of the groups in the named package of the default data; the listing, when given,
// gets the instances loaded of each group in package order.
inline void LoadDefaultPropertyLists(KernelTest::FakePropertyManager& manager, std::initializer_list<uint32_t> groups,
                                     const char* packageName,
                                     std::map<uint32_t, std::vector<uint32_t>>* listing = nullptr)
{
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/" + packageName;
    package->SetPath(ConvertToString16FromString8(path).c_str());
    if (!package->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false))
    {
        ADD_FAILURE() << "cannot open " << path;
        package->Release();
        return;
    }
    std::vector<Zo::ResourceKey> keys;
    package->GetKeys(&keys, nullptr);
    for (const Zo::ResourceKey& key : keys)
    {
        if (key.mType != kPropertyListTypeId || std::find(groups.begin(), groups.end(), key.mGroup) == groups.end())
            continue;
        IDatabaseRecord* record = nullptr;
        if (!package->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr))
        {
            ADD_FAILURE() << "cannot open the record of " << key.mInstance;
            continue;
        }
        KernelTest::Held<cPropertyList> list;
        EXPECT_TRUE(list->Read(record->GetStream()));
        list->SetResourceKey(key);
        manager.Add(list.get());
        if (listing)
            (*listing)[key.mGroup].push_back(key.mInstance);
        record->Close();
        record->Release();
    }
    package->Close();
    package->Release();
}

inline void LoadDefaultPropertyLists(KernelTest::FakePropertyManager& manager, std::initializer_list<uint32_t> groups)
{
    LoadDefaultPropertyLists(manager, groups, "AppProperties.package");
}
