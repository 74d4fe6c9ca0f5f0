#pragma once
// StringMan: the holder of string tables the host keeps beside the resource manager. It keeps
// the tables it was given referenced until Clear; one of them at a time is the program's
// current string manager.

#include <cstddef>
#include <cstdint>
#include <vector>

class ResourceManager;

namespace Zo::AxlWin {

class StringTableXml;

class StringMan
{
public:
    explicit StringMan(ResourceManager* resources) : mpResources(resources) {}
    // Clear.
    virtual ~StringMan();
    StringMan(const StringMan&) = delete;
    StringMan& operator=(const StringMan&) = delete;

    // Takes a reference and keeps the table (once).
    void Keep(StringTableXml* table);
    // Releases every kept table.
    void Clear();
    size_t GetTableCount() const { return mTables.size(); }
    ResourceManager* GetResourceManager() const { return mpResources; }

private:
    ResourceManager* mpResources = nullptr;
    std::vector<StringTableXml*> mTables;
};

// Installs the current string manager (null removes it); returns the previous one.
StringMan* SetStringManager(StringMan* manager);
StringMan* GetStringManager();

} // namespace Zo::AxlWin
