#pragma once
// LineScript::FileSet: runs a list of LineScript files, in order, through one parser, and can
// watch their folders so that saving a script re-runs the whole set. A watcher thread posts
// kMsgScriptFilesChanged to the file set through the message server; on the main thread the
// set then re-runs at once (auto-reload) or marks a reload as pending for its owner. Scripts
// add folders to watch with the command "watch <folder>".
//
// File flags: 1 required (its failure makes RunAll return false), 2 watch its folder,
// 4 accepted and ignored.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

namespace LineScript {

class DirectoryWatcher;
class FileSet;
class Parser;

// Sent to all handlers after every RunAll.
struct ScriptFilesRunMessage final : Zo::Messaging::MessageRC
{
    bool mbFailed = false; // a required file failed
    FileSet* mpFileSet = nullptr;
    Parser* mpParser = nullptr;
};

class FileSet : public Zo::tCounted<Zo::Messaging::IHandler>
{
public:
    static constexpr uint32_t kMsgScriptFilesChanged = 0x6F41F272;
    static constexpr uint32_t kMsgScriptFilesRun = 0x4B3BC676;

    static constexpr uint16_t kFileRequired = 1;
    static constexpr uint16_t kFileWatch = 2;
    static constexpr uint16_t kFileReserved = 4;
    static constexpr size_t kMaxPathLength = 256;

    FileSet();
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;
    ~FileSet() override;

    // kMsgScriptFilesChanged: RunAll with auto-reload, else a reload becomes pending.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // Once: registers with the message server for kMsgScriptFilesChanged.
    virtual bool Initialize();
    // Unregisters, shuts down and releases the parser, Clear, forgets the extensions.
    virtual bool Shutdown();
    // The previous parser loses "watch" and is shut down; the new one is held, gets its
    // built-in commands and "watch".
    virtual void SetParser(Parser* parser);
    // Creates a parser when there is none.
    virtual Parser* GetParser();
    // Ends every watcher and forgets the files.
    virtual void Clear();
    virtual void AddFile(const char* path, uint16_t flags);
    // Changes are reported only for names with one of the extensions (any, when none given).
    virtual void AddExtension(const char* extension);
    // Reset, then every file in order; false when a required file failed.
    virtual bool RunAll();
    virtual void RequestReload();
    virtual bool IsReloadPending();
    virtual void SetAutoReload(bool autoReload);

    // Starts a watcher for the folder unless one watches it already.
    void WatchDirectory(const char* folder);
    // A folder from a script: relative ones are taken from the folder of the running file.
    void WatchPath(const char* folder);
    bool MatchesExtension(const char* name) const;
    size_t GetWatcherCount() const { return mWatchers.size(); }

private:
    struct File
    {
        std::string mPath;
        uint16_t mFlags;
    };

    // Removes this set's change reports still queued in the message server.
    void DropPendingMessages();
    static void OnDirectoryChange(DirectoryWatcher* watcher, const char16_t* folder, const char16_t* name,
                                  uint32_t kind, void* userData);

    bool mbInitialized = false;
    Parser* mpParser = nullptr;
    std::vector<File> mFiles;
    std::atomic<bool> mbReloadPending{false};
    bool mbAutoReload = false;
    mutable std::mutex mExtensionMutex;
    std::vector<std::string> mExtensions;
    std::unordered_map<std::string, std::unique_ptr<DirectoryWatcher>> mWatchers;
};

// A new file set (reference count 0), or null when memory runs out.
FileSet* CreateFileSet();

} // namespace LineScript
