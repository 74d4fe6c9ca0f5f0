#pragma once
// DDFDatabase: serves resources from a loose data folder (its map files name the files and
// their keys). These are the accessors of the core library; the folder reading lives with
// the resource database.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/thread/Mutex.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class DDFDatabase
{
public:
    static constexpr uint32_t kType = 0x34728492u;
    static constexpr uint32_t kInterfaceId = 0x0226A1DEu;
    static constexpr uint32_t kBaseInterfaceId = 0xEE3F516Eu;

    // (file name, extension, path, key out) -> whether a key was made.
    using KeyResolver = bool (*)(const char16_t* name, const char16_t* extension, const char16_t* path,
                                 Zo::ResourceKey& key);

    // The database's secondary interface.
    class Interface
    {
    public:
        explicit Interface(DDFDatabase* owner) : mOwner(owner) {}
        // kInterfaceId: the database; kBaseInterfaceId: this interface (null without an
        // owner); any other id: null.
        void* AsInterface(uint32_t id);

    private:
        DDFDatabase* mOwner;
    };

    explicit DDFDatabase(uint32_t defaultGroup = 0, KeyResolver resolver = nullptr);
    virtual ~DDFDatabase() = default;

    bool Open();
    // Clears the open flag and runs the close operation when open; true.
    bool Close();
    bool IsOpen() const { return mOpen; }
    uint32_t GetType() const { return kType; }
    void Lock(bool lock);
    bool GetKeyForFile(const char16_t* name, const char16_t* extension, const char16_t* path, Zo::ResourceKey& key);

    // Extension (lower case, without the dot) to type id; -1 when unknown.
    void SetTypeForExtension(const std::u16string& extension, uint32_t type);
    int64_t GetTypeForExtension(const char16_t* extension) const;
    Interface& GetInterface() { return mInterface; }

protected:
    // The database's own close work.
    virtual void OnClose() {}

private:
    Interface mInterface{this};
    bool mOpen = false;
    Zo::Thread::Mutex mMutex;
    uint32_t mDefaultGroup;
    KeyResolver mResolver;
    std::unordered_map<std::u16string, uint32_t> mExtensionTypes;
};
