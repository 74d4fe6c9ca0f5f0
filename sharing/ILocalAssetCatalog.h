#pragma once
// The content-sharing client's local catalog, as the editor model's catalog hooks reach it:
// which of the service's asset ids are stored locally under which model keys, kept as one
// catalog record (magic 0x2198DA60, version 4, the stamp, then the entries) in the server
// content database. The catalog guards its members with its lock; Save takes the lock itself.

#include <cstdint>

class cJob;
namespace Zo::Thread {
class Mutex;
}
namespace Zo::Messaging {
class IHandler;
}

inline constexpr uint32_t kLocalCatalogMagic = 0x2198DA60u;
inline constexpr uint32_t kLocalCatalogVersion = 4;
// The App's window query: the catalog saves its changes in the background when it arrives.
inline constexpr uint32_t kMsgWindowQuery = 0x1EE100Au;

class ILocalAssetCatalog
{
public:
    // The lock of the catalog's maps and members (waited on without a time-out).
    virtual Zo::Thread::Mutex& GetLock() = 0;
    // True after a successful open; look-ups and removals do nothing while false.
    virtual bool IsOpen() const = 0;
    virtual void SetOpen(bool open) = 0;
    // The number of unsaved changes.
    virtual uint32_t GetChangeCount() const = 0;
    virtual void SetChangeCount(uint32_t count) = 0;
    // The stamp the catalog record carries after its magic and version.
    virtual uint32_t GetStamp() const = 0;
    virtual void SetStampValue(uint32_t stamp) = 0;
    // Writes the catalog record under the lock and sets the change count to 0; false when the
    // server content database is missing or a write fails.
    virtual bool Save() = 0;
    // Empties the catalog and saves; returns whether it is open.
    virtual bool Clear() = 0;
    // The handler the catalog registers for kMsgWindowQuery when it opens.
    virtual Zo::Messaging::IHandler* GetWindowQueryHandler() = 0;
    // The save job queued by the last window query (null: none), held with one reference;
    // read and written under the lock.
    virtual cJob* GetSaveJob() const = 0;
    virtual void SetSaveJob(cJob* job) = 0;

protected:
    ~ILocalAssetCatalog() = default;
};
