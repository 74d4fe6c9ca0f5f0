/*
 * Holds a single-instance lock as an open descriptor with an exclusive flock on it; mDescriptor is
 * -1 while nothing is held. TryLock settles the path and Relock reuses it, both opening the file
 * through LockFile.
 */
#include "app/shell/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::string cInstanceLock::FileName(const char* name)
{
    std::string file;
    for (size_t i = 0; name && name[i] && i < 15; ++i) {
        char c = name[i];
        // Anything else, path separators included, becomes an underscore, so the name stays a
        // single file in the folder.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        file += plain ? c : '_';
    }
    return file + ".lock";
}

cInstanceLock::Result cInstanceLock::TryLock(const char* name, const std::string& folder)
{
    // A lock already held wins, even if another name is asked for; mPath stays unchanged.
    if (mDescriptor >= 0)
        return kLocked;
    std::string directory = folder;
    if (directory.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* temp = std::getenv("TMPDIR");
        directory = runtime && *runtime ? runtime : (temp && *temp ? temp : "/tmp");
    }
    if (directory.back() != '/')
        directory += '/';
    mPath = directory + FileName(name);
    return LockFile();
}

cInstanceLock::Result cInstanceLock::Relock()
{
    if (mPath.empty())
        return TryLock();
    return mDescriptor >= 0 ? kLocked : LockFile();
}

cInstanceLock::Result cInstanceLock::LockFile()
{
    // O_CLOEXEC keeps programs started by this process from inheriting the descriptor and with it
    // the lock.
    int descriptor = ::open(mPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return kFailed;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        int error = errno;
        ::close(descriptor);
        return error == EWOULDBLOCK ? kHeld : kFailed;
    }
    mDescriptor = descriptor;
    return kLocked;
}

void cInstanceLock::Unlock()
{
    if (mDescriptor < 0)
        return;
    ::flock(mDescriptor, LOCK_UN);
    ::close(mDescriptor);
    mDescriptor = -1;
}
