#pragma once
// cStringManager: owns the string-table factory (registered with the resource manager) and the
// string detokenizer, and keeps a registry of every live localized string, so that a locale
// change can reset them all. Published in App service slot 29. Main thread only.

#include <cstddef>
#include <unordered_set>

class cLocalizedAssetString;
class cStringDetokenizer;
class cStringTableFactory;
struct StringTableResource;

class cStringManager
{
public:
    cStringManager();
    virtual ~cStringManager();
    cStringManager(const cStringManager&) = delete;
    cStringManager& operator=(const cStringManager&) = delete;

    virtual void Register(cLocalizedAssetString* string);
    virtual void Unregister(cLocalizedAssetString* string);
    // Every registered string releases its table and shows "***" until it is set again; true
    // only when every reset succeeded.
    virtual bool ResetAll();
    virtual cStringDetokenizer* GetDetokenizer() { return mDetokenizer; }
    // Writes the record's string table to its output as UTF-8 text (StringTableExport.h);
    // false, writing nothing, for another resource type, a missing table or a text outside
    // the table's pool.
    virtual bool ExportStringTable(const StringTableResource& record);

    size_t GetRegisteredCount() const { return mStrings.size(); }
    cStringTableFactory* GetTableFactory() const { return mTableFactory; }

private:
    std::unordered_set<cLocalizedAssetString*> mStrings;
    cStringTableFactory* mTableFactory = nullptr;
    cStringDetokenizer* mDetokenizer = nullptr;
};
