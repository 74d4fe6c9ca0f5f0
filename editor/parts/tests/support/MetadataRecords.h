#pragma once
// Asset metadata records for tests: a real resource manager over a scratch folder database,
// with a factory that makes an AssetMetadata record whose name is the record's bytes (ASCII),
// installed as the process-wide manager for the life of the object. Files are written under
// their key text "0x<group>!0x<instance>.0x<type>".

#include "editor/model/AssetMetadata.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace PartsTest {

inline std::string KeyFileName(const Zo::ResourceKey& key)
{
    char name[64];
    std::snprintf(name, sizeof(name), "0x%08X!0x%08X.0x%08X", key.mGroup, key.mInstance, key.mType);
    return name;
}

class MetadataFactory final : public IResourceFactory
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void*, uint32_t) override
    {
        auto* metadata = new AssetMetadata;
        metadata->AddRef();
        if (!Fill(record, metadata))
        {
            metadata->Release();
            return false;
        }
        *object = metadata;
        return true;
    }
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t) override
    {
        auto* metadata = dynamic_cast<AssetMetadata*>(object);
        return metadata && Fill(record, metadata);
    }
    bool WriteResource(IResourceObject*, IDatabaseRecord*, void*, uint32_t) override { return false; }
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override
    {
        if (types && capacity)
            types[0] = kAssetMetadataType;
        return 1;
    }

private:
    static bool Fill(IDatabaseRecord* record, AssetMetadata* metadata)
    {
        Zo::IO::IStream* stream = record ? record->GetStream() : nullptr;
        if (!stream)
            return false;
        std::vector<char> bytes(stream->GetSize());
        if (!bytes.empty() && stream->Read(bytes.data(), uint32_t(bytes.size())) != bytes.size())
            return false;
        metadata->SetName(std::u16string(bytes.begin(), bytes.end()));
        return true;
    }
};

// A resource manager over one or more scratch folder databases (the first registered at the
// highest priority).
class ScratchResources
{
public:
    explicit ScratchResources(int32_t folders = 1)
    {
        mParser = GetKeyTextParser();
        mPrinter = GetKeyTextPrinter();
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
        mpBefore = ResourceManager::Set(&mResources);
        for (int32_t i = 0; i < folders; ++i)
        {
            const std::string name = "db" + std::to_string(i);
            std::filesystem::create_directories(mScratch / name);
            mFolders.push_back(std::make_unique<DatabaseDirectoryFiles>(mScratch.Wide(name).c_str()));
            DatabaseDirectoryFiles* folder = mFolders.back().get();
            // Our own reference: whoever else holds the folder never ends its life.
            folder->AddRef();
            EXPECT_TRUE(folder->Init());
            EXPECT_TRUE(folder->Open(3, 6, false));
            EXPECT_TRUE(mResources.RegisterDatabase(true, folder, 100 - i));
        }
        EXPECT_TRUE(mResources.RegisterFactory(true, &mFactory, 0));
    }
    ~ScratchResources()
    {
        for (uint32_t id : mAppIds)
            RegisterAppDatabase(id, nullptr, nullptr);
        mResources.RegisterFactory(false, &mFactory, 0);
        for (auto& folder : mFolders)
        {
            mResources.RegisterDatabase(false, folder.get(), 0);
            folder->Close();
        }
        ResourceManager::Set(mpBefore);
        SetKeyTextFunctions(mParser, mPrinter);
    }
    ScratchResources(const ScratchResources&) = delete;
    ScratchResources& operator=(const ScratchResources&) = delete;

    // Writes a record into folder database index and lets the database see it.
    void Write(int32_t index, const Zo::ResourceKey& key, const std::string& bytes)
    {
        mScratch.WriteFile("db" + std::to_string(index) + "/" + KeyFileName(key), bytes);
        mFolders[size_t(index)]->Close();
        EXPECT_TRUE(mFolders[size_t(index)]->Open(3, 6, false));
    }
    bool Exists(int32_t index, const Zo::ResourceKey& key) const
    {
        return mScratch.Exists("db" + std::to_string(index) + "/" + KeyFileName(key));
    }
    // Registers folder database index as the App database of the id until the end.
    void RegisterAsAppDatabase(uint32_t id, int32_t index)
    {
        RegisterAppDatabase(id, Folder(index), nullptr);
        mAppIds.push_back(id);
    }
    DatabaseDirectoryFiles* Folder(int32_t index) const { return mFolders[size_t(index)].get(); }
    ResourceManager& Manager() { return mResources; }

private:
    KeyTextParser mParser = nullptr;
    KeyTextPrinter mPrinter = nullptr;
    ResourceManager mResources;
    ResourceManager* mpBefore = nullptr;
    Zo::Test::ScratchDirectory mScratch;
    std::vector<std::unique_ptr<DatabaseDirectoryFiles>> mFolders;
    MetadataFactory mFactory;
    std::vector<uint32_t> mAppIds;
};

} // namespace PartsTest
