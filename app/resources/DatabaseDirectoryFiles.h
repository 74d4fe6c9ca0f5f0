#pragma once
// DatabaseDirectoryFiles: a folder of loose files served as a database. Every file directly in
// the folder is one record whose key comes from its file name (key text, with the extension
// mapped to a type through "DDFMap.txt" in the folder or a parent folder). New records are
// created as new files named by the resource manager's key name or the printed key; such names
// must be plain file names, so nothing is ever written outside the folder.

#include "app/resources/IDatabase.h"
#include "app/resources/ResourceKeyOrder.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/thread/Mutex.h"

#include <atomic>
#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ResourceManager;

class DatabaseDirectoryFiles : public Zo::tCounted<IDatabase>
{
public:
    static constexpr uint32_t kType = kDirectoryDatabaseType;

    explicit DatabaseDirectoryFiles(const char16_t* folder = nullptr);
    ~DatabaseDirectoryFiles() override;

    void* QueryInterface(uint32_t id) override;
    bool Init() override;
    bool Shutdown() override;
    uint32_t GetType() override { return kType; }
    int32_t GetRefCount() override { return RefCount(); }
    bool Lock(bool lock) override;
    bool Open(int32_t access, int32_t disposition, bool deferred) override;
    bool Close() override;
    int32_t GetAccessFlags() override { return mAccess; }
    bool Flush() override;
    const char16_t* GetPath() override { return mFolder.c_str(); }
    bool SetPath(const char16_t* path) override;
    uint32_t GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter) override;
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t access, int32_t disposition,
                    bool allowLoad, RecordInfo* info) override;
    int32_t CountOpenRecords(const Zo::ResourceKey& key) override;
    bool CloseRecord(IDatabaseRecord* record) override;
    bool DeleteRecord(const Zo::ResourceKey& key) override;
    bool SetObserver(bool attach, IDatabaseObserver* observer, bool direct) override;
    Zo::ICoreAllocator* GetAllocator() override { return nullptr; }

    // Extension (one leading "." skipped) to type id; false for an empty name.
    bool SetTypeName(const char16_t* name, uint32_t type);
    // The id of the first name equal to the extension without regard to case; else the
    // extension read as hexadecimal when all of it is (empty: 0); else 0xFFFFFFFF.
    uint32_t FindTypeIdByExtension(const char16_t* extension);
    const char16_t* GetTypeName(uint32_t type);
    bool GetRecordName(const Zo::ResourceKey& key, std::u16string& name);
    bool KeyFromFileName(const std::u16string& name, Zo::ResourceKey& key);
    // 1 when the file's entry changed (appended to changed when given), else 0.
    int32_t UpdateFile(const std::u16string& name, std::vector<Zo::ResourceKey>* changed, int64_t time);
    // Reads the type map, then updates every file of the folder; the number of changes.
    // Removes the temporary files of writers whose process has ended (killed mid-save).
    void RemoveStaleReplacements();
    int32_t Scan(std::vector<Zo::ResourceKey>* changed);
    uint32_t GetDefaultGroup() const { return mDefaultGroup; }
    void SetDefaultGroup(uint32_t group) { mDefaultGroup = group; }

    // Reads the text of a "DDFMap.txt" (type lines and group lines).
    void ReadTypeMapText(const char* text, size_t size);
    // True for a name that stays inside the folder: not empty, no separator, not "." or "..".
    static bool IsPlainFileName(const std::u16string& name);

private:
    class Record;
    struct Entry
    {
        std::u16string mName;
        int64_t mTime = 0;
        std::vector<Record*> mOpen;
    };

    void ReadTypeMap();
    void ReadTypeMapLine(const std::string& line, bool& firstTypeLine);
    std::u16string PathOf(const std::u16string& name) const;

    bool mInitialised = false;
    int32_t mAccess = 0;
    std::u16string mFolder;
    std::map<std::u16string, uint32_t> mTypeMap;
    std::map<Zo::ResourceKey, Entry, ResourceKeyLess> mIndex;
    uint32_t mDefaultGroup = 0;
    ResourceManager* mManager = nullptr;
    std::bitset<1024> mTypeBits;
    Zo::Thread::Mutex mLock;
};
