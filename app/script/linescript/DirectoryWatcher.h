#pragma once
// DirectoryWatcher: watches one folder on a thread of its own and reports changes of its
// entries through a callback (called on that thread). On this system it stands on inotify:
// one watch on the folder itself (sub-folders are not watched) and an eventfd that Stop
// signals.
//
// Event mask bits: 1 names created, removed or renamed; 2 the same for sub-folder names;
// 4 last write (a file closed after writing, or a file renamed to its name, as editors save);
// 8 attributes; 16 size (any write). Callback kinds: 1 a file appeared, 2 a folder appeared,
// 3 an entry disappeared, 4 an entry was modified (20 when the mask has bit 16).
//
// Use: Begin, SetPath / SetPathUtf8, SetCallback, SetEventMask, SetOptions, Start; Stop or End.
// The setters refuse changes while the thread exists.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Zo {
class ICoreAllocator;
}
namespace Zo::Thread {
class Thread;
}

namespace LineScript {

class DirectoryWatcher
{
public:
    using Callback = void (*)(DirectoryWatcher* watcher, const char16_t* folder, const char16_t* name,
                              uint32_t kind, void* userData);

    static constexpr uint32_t kEventNames = 1;
    static constexpr uint32_t kEventFolderNames = 2;
    static constexpr uint32_t kEventLastWrite = 4;
    static constexpr uint32_t kEventAttributes = 8;
    static constexpr uint32_t kEventSize = 16;

    static constexpr uint32_t kOptionSubFolders = 1; // accepted; only the folder itself is watched
    static constexpr uint32_t kOptionOneShot = 2;    // accepted; no effect here

    static constexpr uint32_t kKindFileAdded = 1;
    static constexpr uint32_t kKindFolderAdded = 2;
    static constexpr uint32_t kKindRemoved = 3;
    static constexpr uint32_t kKindModified = 4;
    static constexpr uint32_t kKindModifiedSize = 20;

    static constexpr size_t kMaxPathLength = 255;

    DirectoryWatcher();
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;
    virtual ~DirectoryWatcher();

    // False when already begun.
    bool Begin(Zo::ICoreAllocator* allocator = nullptr);
    // At most kMaxPathLength characters are kept. False while the thread exists.
    bool SetPath(const char16_t* path);
    bool SetPathUtf8(const char* path);
    void SetCallback(Callback callback, void* userData);
    bool SetEventMask(uint32_t mask);
    bool SetOptions(uint32_t options);
    // Opens the folder and starts the thread; false when it runs already, the mask is 0, the
    // path is empty or the folder cannot be watched.
    bool Start();
    // Ends the thread and waits for it; false without a thread.
    bool Stop();
    // Stop, then closes the folder; false when not begun.
    bool End();

    bool IsRunning() const { return mbRunning.load(); }
    const std::u16string& GetPath() const { return mPath; }

private:
    static uint32_t ThreadMain(void* context);
    void RunChangeReadLoop();
    void CloseHandles();

    bool mbBegun = false;
    Zo::ICoreAllocator* mpAllocator = nullptr;
    std::u16string mPath;
    uint32_t mEventMask = 0;
    uint32_t mOptions = 4;
    Callback mpCallback = nullptr;
    void* mpUserData = nullptr;
    int mNotify = -1;     // inotify descriptor with the folder's watch
    int mStopEvent = -1;  // eventfd
    std::unique_ptr<Zo::Thread::Thread> mpThread;
    std::atomic<bool> mbRunning{false};
};

} // namespace LineScript
