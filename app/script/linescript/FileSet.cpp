/*
 * Keeps an ordered list of script files, runs them through one parser and reacts when files in
 * watched folders are saved. A watcher's thread runs no scripts: it filters the changed name by
 * extension and posts a message, or sets the pending flag when there is no message server.
 * HandleMessage then runs all files or marks a reload as pending. Initialize subscribes to that
 * message; Shutdown ends the watchers before it drops posts still queued. The extension list is
 * shared with the watcher threads and guarded by a mutex.
 */
#include "app/script/linescript/FileSet.h"

#include <new>

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/trace/TraceHelper.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/DirectoryWatcher.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "app/script/linescript/ScriptPath.h"

namespace LineScript {

namespace {

// "watch <folder>": adds a folder to the file set's watchers.
class WatchCommand final : public Command
{
public:
    explicit WatchCommand(FileSet& fileSet) : mFileSet(fileSet) {}
    void ParseLine(Line& line) override
    {
        const std::string folder = line.GetArguments(1)[0];
        mFileSet.WatchPath(folder.c_str());
    }
    const char* GetDescription(int32_t mode) override
    {
        return mode == kHelpDescription ? "Adds the given directory" : nullptr;
    }

private:
    // A plain reference that does not keep the set alive, which is why SetParser removes the
    // command before it lets go of a parser.
    FileSet& mFileSet;
};

} // namespace

FileSet* CreateFileSet()
{
    return new (std::nothrow) FileSet;
}

FileSet::FileSet() = default;

FileSet::~FileSet()
{
    if (mbInitialized)
        Shutdown();
    // Files, watchers and a parser can be added without Initialize, so they are cleaned up here as
    // well. After a Shutdown these calls find nothing left to do.
    Clear();
    DropPendingMessages();
    SetParser(nullptr);
}

void FileSet::DropPendingMessages()
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    int32_t heldReferences = 0;
    server->Lock(true);
    auto& queue = server->GetQueue();
    for (auto it = queue.begin(); it != queue.end();)
    {
        // The queue stores the IHandler base pointer that OnDirectoryChange posted, so this is
        // cast the same way before comparing.
        if (it->mpHandler == static_cast<Zo::Messaging::IHandler*>(this) && it->mMessageId == kMsgScriptFilesChanged)
        {
            if (it->mbReferencesHeld)
                ++heldReferences;
            it = queue.erase(it);
        }
        else
            ++it;
    }
    server->Lock(false);
    // References held by erased entries are given back only after unlocking: a Release that
    // destroyed the set would enter its destructor, which locks the server again.
    for (; heldReferences > 0; --heldReferences)
        Release();
}

bool FileSet::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    if (messageId != kMsgScriptFilesChanged)
        return false;
    if (mbAutoReload)
        RunAll();
    else
        mbReloadPending = true;
    return true;
}

bool FileSet::Initialize()
{
    if (mbInitialized)
        return false;
    mbInitialized = true;
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgScriptFilesChanged);
    return true;
}

bool FileSet::Shutdown()
{
    if (!mbInitialized)
        return false;
    mbInitialized = false;
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgScriptFilesChanged,
                              Zo::Messaging::kPriorityAny);
    // The parser goes first, taking the "watch" command with it, so no script can add a watcher
    // once Clear has ended them.
    SetParser(nullptr);
    Clear();
    {
        std::lock_guard<std::mutex> lock(mExtensionMutex);
        mExtensions.clear();
    }
    // The watchers have ended: no change report can arrive after its posts are dropped.
    DropPendingMessages();
    return true;
}

void FileSet::SetParser(Parser* parser)
{
    // Setting the current parser again must do nothing; the steps below would shut it down and
    // drop the reference.
    if (parser == mpParser)
        return;
    if (mpParser)
    {
        // Others may hold references to the parser and outlive this set, so the command that
        // points back here cannot stay in it.
        mpParser->RemoveCommand("watch");
        mpParser->Shutdown();
        mpParser->Release();
        mpParser = nullptr;
    }
    if (!parser)
        return;
    parser->AddRef();
    mpParser = parser;
    parser->RegisterCommands();
    parser->AddCommand("watch", new WatchCommand(*this));
}

Parser* FileSet::GetParser()
{
    if (!mpParser)
    {
        if (Parser* parser = CreateParser())
            SetParser(parser);
    }
    return mpParser;
}

void FileSet::Clear()
{
    // End stops the watcher's thread and waits for it, so after this loop no callback is still
    // using this set.
    for (auto& entry : mWatchers)
        entry.second->End();
    mWatchers.clear();
    mFiles.clear();
}

void FileSet::AddFile(const char* path, uint16_t flags)
{
    std::string text = path ? path : "";
    if (text.size() > kMaxPathLength)
        text.resize(kMaxPathLength);
    // Files run in the order added, and a path added twice runs twice. Nothing runs yet; the file
    // only marks a reload as pending.
    mFiles.push_back({text, flags});
    if (flags & kFileWatch)
        WatchDirectory(DirectoryOfPath(text.c_str()).c_str());
    mbReloadPending = true;
}

void FileSet::AddExtension(const char* extension)
{
    std::lock_guard<std::mutex> lock(mExtensionMutex);
    // Extensions are given without the dot, since MatchesExtension compares the text behind it.
    mExtensions.emplace_back(extension ? extension : "");
    if (mExtensions.back().size() > kMaxPathLength)
        mExtensions.back().resize(kMaxPathLength);
}

bool FileSet::RunAll()
{
    bool failed = false;
    if (mpParser)
    {
        mpParser->Reset();
        for (const File& file : mFiles)
        {
            // Errors are caught per file, so one bad script does not keep the later ones from
            // running. Only a file marked as required turns the result to false.
            try
            {
                mpParser->ParseFile(file.mPath.c_str());
            }
            catch (const Zo::LineScript::cError& error)
            {
                ZO_TRACE("LineScript", Zo::Trace::kLevelError, "%s: %s\n", file.mPath.c_str(),
                         error.GetMessage());
                if (file.mFlags & kFileRequired)
                    failed = true;
            }
        }
    }
    // The message goes out without a parser too; in that case nothing was parsed and the run
    // counts as successful.
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
    {
        ScriptFilesRunMessage* message = new ScriptFilesRunMessage;
        message->AddRef();
        message->mbFailed = failed;
        message->mpFileSet = this;
        message->mpParser = mpParser;
        server->Send(kMsgScriptFilesRun, message);
        message->Release();
    }
    mbReloadPending = false;
    return !failed;
}

void FileSet::RequestReload()
{
    mbReloadPending = true;
}

bool FileSet::IsReloadPending()
{
    return mbReloadPending;
}

void FileSet::SetAutoReload(bool autoReload)
{
    mbAutoReload = autoReload;
}

void FileSet::WatchDirectory(const char* folder)
{
    // One watcher per folder, however its separators are written.
    const std::string key = Zo::IO::CaseInsensitivePath::Normalize(folder ? folder : "");
    if (mWatchers.count(key))
        return;
    auto watcher = std::make_unique<DirectoryWatcher>();
    watcher->Begin();
    // All settings come before Start, because the watcher refuses changes once its thread exists.
    // The callback gets a bare pointer to this set, so the watcher has to end before the set does.
    watcher->SetCallback(&FileSet::OnDirectoryChange, this);
    watcher->SetPathUtf8(key.c_str());
    watcher->SetEventMask(DirectoryWatcher::kEventLastWrite);
    watcher->SetOptions(DirectoryWatcher::kOptionSubFolders | 4);
    watcher->Start();
    mWatchers.emplace(key, std::move(watcher));
}

void FileSet::WatchPath(const char* folder)
{
    if (!folder)
        return;
    if (IsAbsoluteScriptPath(folder))
    {
        WatchDirectory(folder);
        return;
    }
    // A relative folder is taken from the directory of the file the parser reports as its
    // position, so a script can name folders next to itself.
    const char* file = nullptr;
    if (mpParser)
        mpParser->GetPosition(&file, nullptr);
    const std::string path = DirectoryOfPath(file && *file ? file : nullptr) + folder;
    WatchDirectory(path.c_str());
}

bool FileSet::MatchesExtension(const char* name) const
{
    std::lock_guard<std::mutex> lock(mExtensionMutex);
    // An empty list lets every name through. Otherwise the text after the last dot decides, in any
    // letter case: "a.b.TXT" matches "txt", and a name without a dot is refused.
    if (mExtensions.empty())
        return true;
    const char* dot = name ? Zo::StdC::Strrchr(name, '.') : nullptr;
    if (!dot)
        return false;
    for (const std::string& extension : mExtensions)
    {
        if (Zo::StdC::Stricmp(dot + 1, extension.c_str()) == 0)
            return true;
    }
    return false;
}

// Runs on the watcher's thread, so it touches the extensions only through the locked
// MatchesExtension. The kind of change is ignored; any reported entry with a fitting name asks for
// a reload.
void FileSet::OnDirectoryChange(DirectoryWatcher*, const char16_t*, const char16_t* name, uint32_t, void* userData)
{
    FileSet* fileSet = static_cast<FileSet*>(userData);
    const std::string entry = ConvertToString8(name ? name : u"");
    if (!fileSet->MatchesExtension(entry.c_str()))
        return;
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->Post(kMsgScriptFilesChanged, nullptr, 0, static_cast<Zo::Messaging::IHandler*>(fileSet));
    else
        fileSet->mbReloadPending = true; // never run scripts on the watcher's own thread
}

} // namespace LineScript
