#pragma once
// The single-instance lock: an exclusive flock on a lock file in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the temporary folder), named from the first 15 characters of the
// instance name ("Global\OrvelTarn" gives "Global_OrvelTar.lock"). The lock goes with the
// process, so a crashed instance never blocks the next one.

#include <string>

inline constexpr const char* kInstanceName = "Global\\OrvelTarn";

class cInstanceLock
{
public:
    enum Result
    {
        kLocked,    // this process holds the lock
        kHeld,      // another process holds it
        kFailed,    // the lock file could not be opened; start-up goes on
    };

    cInstanceLock() = default;
    ~cInstanceLock() { Unlock(); }
    cInstanceLock(const cInstanceLock&) = delete;
    cInstanceLock& operator=(const cInstanceLock&) = delete;

    // Tries once, without waiting. folder: where the lock file lives (empty: the runtime folder).
    Result TryLock(const char* name = kInstanceName, const std::string& folder = std::string());
    // Tries once more at the file of the last TryLock (the default one when there was none):
    // what a lock given up for a moment takes back.
    Result Relock();
    void Unlock();
    bool IsLocked() const { return mDescriptor >= 0; }
    const std::string& GetPath() const { return mPath; }

    // The lock file's name for an instance name.
    static std::string FileName(const char* name);

private:
    Result LockFile();

    int mDescriptor = -1;
    std::string mPath;
};
