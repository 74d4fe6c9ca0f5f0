/*
 * Watches one directory through inotify and reports changes of its named entries to a callback on
 * a dedicated thread. Path, event mask and options can be set only while no thread exists; Start
 * then opens the watch and launches the thread, whose loop sleeps in poll on the inotify
 * descriptor and an eventfd. Stop clears the running flag, signals the eventfd and waits for the
 * thread to finish. The inotify descriptor stays open across a Stop and is closed by CloseHandles.
 */
#include "app/script/linescript/DirectoryWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/thread/Thread.h"

namespace LineScript {

namespace {

uint32_t NotifyMask(uint32_t eventMask)
{
    uint32_t mask = 0;
    if (eventMask & (DirectoryWatcher::kEventNames | DirectoryWatcher::kEventFolderNames))
        mask |= IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
    // IN_MOVED_TO is needed here too: a file replaced by renaming another over it gets no
    // IN_CLOSE_WRITE under its final name.
    if (eventMask & DirectoryWatcher::kEventLastWrite)
        mask |= IN_CLOSE_WRITE | IN_MOVED_TO;
    if (eventMask & DirectoryWatcher::kEventAttributes)
        mask |= IN_ATTRIB;
    if (eventMask & DirectoryWatcher::kEventSize)
        mask |= IN_MODIFY;
    return mask;
}

} // namespace

DirectoryWatcher::DirectoryWatcher() = default;

DirectoryWatcher::~DirectoryWatcher()
{
    End();
    CloseHandles();
}

bool DirectoryWatcher::Begin(Zo::ICoreAllocator* allocator)
{
    if (mbBegun)
        return false;
    mbBegun = true;
    mpAllocator = allocator;
    return true;
}

bool DirectoryWatcher::SetPath(const char16_t* path)
{
    if (mpThread)
        return false;
    mPath.assign(path ? path : u"");
    if (mPath.size() > kMaxPathLength)
        mPath.resize(kMaxPathLength);
    return true;
}

bool DirectoryWatcher::SetPathUtf8(const char* path)
{
    if (mpThread)
        return false;
    const std::u16string wide = ::ConvertToString16(path ? path : "");
    return SetPath(wide.c_str());
}

void DirectoryWatcher::SetCallback(Callback callback, void* userData)
{
    mpCallback = callback;
    mpUserData = userData;
}

bool DirectoryWatcher::SetEventMask(uint32_t mask)
{
    if (mpThread)
        return false;
    mEventMask = mask;
    return true;
}

bool DirectoryWatcher::SetOptions(uint32_t options)
{
    if (mpThread)
        return false;
    mOptions = options;
    return true;
}

bool DirectoryWatcher::Start()
{
    if (mpThread || mEventMask == 0 || mPath.empty())
        return false;
    if (mNotify < 0)
    {
        std::string native;
        Zo::IO::CaseInsensitivePath::Resolve(mPath.c_str(), native);
        const int notify = inotify_init1(IN_CLOEXEC);
        if (notify < 0)
            return false;
        // IN_ONLYDIR makes the call fail when the path is not a directory, so Start returns false
        // instead of watching a single file.
        if (inotify_add_watch(notify, native.c_str(), NotifyMask(mEventMask) | IN_ONLYDIR) < 0)
        {
            close(notify);
            return false;
        }
        mNotify = notify;
    }
    // The loop never reads the eventfd, so after a Stop it stays signalled; reusing it would end
    // the new thread at its first poll.
    if (mStopEvent >= 0)
        close(mStopEvent);
    mStopEvent = eventfd(0, EFD_CLOEXEC);
    if (mStopEvent < 0)
        return false;
    // Set before the thread begins, since the loop exits as soon as it reads false.
    mbRunning = true;
    mpThread = std::make_unique<Zo::Thread::Thread>();
    Zo::Thread::ThreadParameters parameters;
    parameters.mName = "DirWatcher";
    if (mpThread->Begin(&DirectoryWatcher::ThreadMain, this, &parameters) == 0)
    {
        mpThread.reset();
        mbRunning = false;
        return false;
    }
    return true;
}

bool DirectoryWatcher::Stop()
{
    if (!mpThread)
        return false;
    // The flag alone would go unnoticed while the thread sleeps in poll without a timeout; the
    // write wakes it.
    mbRunning = false;
    if (mStopEvent >= 0)
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(mStopEvent, &one, sizeof one);
    }
    mpThread->WaitForEnd();
    mpThread.reset();
    return true;
}

bool DirectoryWatcher::End()
{
    if (!mbBegun)
        return false;
    // The thread must have ended before the descriptors it polls and reads are closed.
    Stop();
    CloseHandles();
    mbBegun = false;
    return true;
}

void DirectoryWatcher::CloseHandles()
{
    if (mStopEvent >= 0)
    {
        close(mStopEvent);
        mStopEvent = -1;
    }
    if (mNotify >= 0)
    {
        close(mNotify);
        mNotify = -1;
    }
}

uint32_t DirectoryWatcher::ThreadMain(void* context)
{
    DirectoryWatcher* watcher = static_cast<DirectoryWatcher*>(context);
    if (watcher->mEventMask != 0)
        watcher->RunChangeReadLoop();
    return 0;
}

void DirectoryWatcher::RunChangeReadLoop()
{
    alignas(struct inotify_event) char buffer[8192];
    while (mbRunning.load())
    {
        pollfd fds[2] = {{mNotify, POLLIN, 0}, {mStopEvent, POLLIN, 0}};
        const int ready = poll(fds, 2, -1);
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        // Stop is checked before the inotify descriptor, so events still pending at that moment
        // are not delivered in this run.
        if ((fds[1].revents & POLLIN) || !mbRunning.load())
            break;
        if ((fds[0].revents & POLLIN) == 0)
        {
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
                break;
            continue;
        }
        const ssize_t length = read(mNotify, buffer, sizeof buffer);
        if (length <= 0)
        {
            if (length < 0 && errno == EINTR)
                continue;
            break;
        }
        // One read can return several records of varying size. With a 16-byte header and event.len
        // 16, the first record's name starts at 16 and the next record at 32.
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;)
        {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof(inotify_event);
            offset += ssize_t(sizeof(inotify_event) + event.len);
            // Events about the watched directory itself carry no name. The offset has already
            // advanced, so continue moves on to the next record.
            if (event.len == 0 || offset > length)
                continue;
            const bool isFolder = (event.mask & IN_ISDIR) != 0;
            if (isFolder && (mEventMask & kEventFolderNames) == 0)
                continue;
            uint32_t kind = 0;
            if (event.mask & (IN_CREATE | IN_MOVED_TO))
                kind = isFolder ? kKindFolderAdded : kKindFileAdded;
            else if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                kind = kKindRemoved;
            else if (event.mask & (IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB))
                kind = (mEventMask & kEventSize) ? kKindModifiedSize : kKindModified;
            else
                continue;
            // The kernel pads names with null bytes up to event.len, so strnlen finds the real
            // length.
            std::u16string entry = ::ConvertToString16(name, int32_t(strnlen(name, event.len)));
            if (entry.size() > kMaxPathLength)
                entry.resize(kMaxPathLength);
            // Runs on the watcher thread, so the callback must not call Stop or End, which wait
            // for this thread. Both strings are only borrowed: the entry name dies after this
            // iteration.
            if (mpCallback)
                mpCallback(this, mPath.c_str(), entry.c_str(), kind, mpUserData);
        }
    }
}

} // namespace LineScript
