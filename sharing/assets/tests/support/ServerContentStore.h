/*
 * Gives a test a content database it can write, read, delete and probe by key, reached directly
 * through the folder or through the registered application database. Construction works from the
 * inside out: resource manager, folder, registrations, message server. Destruction undoes this in
 * reverse and puts back the manager and server that were current before. cLittleBytes stands apart
 * and builds the byte vectors that records are compared with.
 */
#pragma once
// A real resource manager over a scratch folder database registered as the server content
// database, with a message server installed while it lives; records are read and written as
// bytes for the tests to compare with layouts worked out by hand.

#include "editor/model/LocalCatalogHooks.h"

#include "app/resources/AppDatabases.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class cServerContentStore
{
public:
    // EXPECT_TRUE reports a failed step but does not leave the constructor, so the later steps
    // still run and a test can show several failures from one broken setup.
    cServerContentStore()
    {
        EXPECT_TRUE(mResources.Initialize());
        mpPrevious = ResourceManager::Set(&mResources);
        mpFolder = new DatabaseDirectoryFiles(mScratch.Wide().c_str());
        EXPECT_TRUE(mpFolder->Init() && mpFolder->Open(3, 4, false));
        EXPECT_TRUE(mResources.RegisterDatabase(true, mpFolder, 1));
        RegisterAppDatabase(kServerContentDatabase, mpFolder, nullptr);
        EXPECT_TRUE(mServer.Init());
        mpPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
    }
    ~cServerContentStore()
    {
        // The previous server goes back before mServer shuts down, so the global pointer does not
        // name a server that has already stopped.
        Zo::Messaging::SetMessageServer(mpPreviousServer);
        mServer.Shutdown();
        // Both registrations are withdrawn while the folder is still open, so neither lookup is
        // left with a closed database.
        RegisterAppDatabase(kServerContentDatabase, nullptr, nullptr);
        mResources.RegisterDatabase(false, mpFolder, 1);
        mpFolder->Close();
        mpFolder->Release();
        ResourceManager::Set(mpPrevious);
        mResources.Shutdown();
    }
    cServerContentStore(const cServerContentStore&) = delete;
    cServerContentStore& operator=(const cServerContentStore&) = delete;

    bool Write(const Zo::ResourceKey& key, const std::vector<uint8_t>& bytes)
    {
        IDatabaseRecord* record = nullptr;
        if (!mpFolder->OpenRecord(key, &record, 2, 2, true, nullptr) || !record)
            return false;
        // An empty vector skips the stream and counts as written. Close has its own variable so
        // that it also runs after a failed write.
        const bool written = bytes.empty() || record->GetStream()->Write(bytes.data(), uint32_t(bytes.size()));
        const bool closed = record->Close();
        record->Release();
        return written && closed;
    }
    // The record's bytes; nothing when it does not exist.
    bool Read(const Zo::ResourceKey& key, std::vector<uint8_t>& bytes)
    {
        IDatabaseRecord* record = nullptr;
        if (!mpFolder->OpenRecord(key, &record, 1, 3, true, nullptr) || !record)
            return false;
        // The vector takes the stream's full size first, so a short read returns false with the
        // vector still at that size. A failed open above leaves it untouched.
        bytes.assign(record->GetStream()->GetSize(), 0);
        const bool read = bytes.empty() || record->GetStream()->Read(bytes.data(), uint32_t(bytes.size())) == bytes.size();
        record->Close();
        record->Release();
        return read;
    }
    bool Delete(const Zo::ResourceKey& key) { return mpFolder->DeleteRecord(key); }
    bool Exists(const Zo::ResourceKey& key) { return mpFolder->OpenRecord(key, nullptr, 1, 3, true, nullptr); }

    ResourceManager& Resources() { return mResources; }
    Zo::Messaging::MessageServer& Server() { return mServer; }
    // Takes the database away (RegisterAppDatabase with null) and back.
    void Unregister() { RegisterAppDatabase(kServerContentDatabase, nullptr, nullptr); }
    // The folder stays open between Unregister and this call, so records written earlier are still
    // there.
    void Reregister() { RegisterAppDatabase(kServerContentDatabase, mpFolder, nullptr); }

private:
    // Declared first and so destroyed last, after the manager and the server.
    Zo::Test::ScratchDirectory mScratch;
    ResourceManager mResources;
    ResourceManager* mpPrevious = nullptr;
    DatabaseDirectoryFiles* mpFolder = nullptr;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mpPreviousServer = nullptr;
};

// Little-endian words for records laid out by hand.
struct cLittleBytes
{
    std::vector<uint8_t> mData;
    // Lowest byte first: U32(0x11223344) appends 44 33 22 11. Returning the object lets calls be
    // chained.
    cLittleBytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            mData.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    cLittleBytes& U64(uint64_t v) { return U32(uint32_t(v)).U32(uint32_t(v >> 32)); }
};
