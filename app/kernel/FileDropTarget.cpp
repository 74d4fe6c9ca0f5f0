/*
 * Turns a drag of files over a window into one message sent through the message server. A map from
 * window to target, filled by RegisterFileDropTarget and emptied by RevokeFileDropTarget, lets
 * InjectFileDrop find the target and play enter and then drop on it. DragEnter copies the offered
 * data and sets the accepting flag; Drop sends what was copied then, not what it is handed.
 */
#include "app/kernel/FileDropTarget.h"

#include "app/kernel/AppServiceTables.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <map>

namespace {

// A function-local static is built on first use, so a registration made during static
// initialization still finds a live map.
std::map<IFileDropWindow*, FileDropTarget*>& Targets()
{
    static std::map<IFileDropWindow*, FileDropTarget*> targets;
    return targets;
}

} // namespace

FilesDroppedMessage::FilesDroppedMessage(const std::vector<std::u16string>& paths)
{
    mPaths.reserve(paths.size());
    for (const std::u16string& path : paths)
        mPaths.push_back(path.substr(0, kDropPathCapacity - 1));
}

bool SendFilesDroppedMessage(const std::vector<std::u16string>& paths)
{
    Zo::Messaging::MessageServer* messages = GetMessageManager();
    if (!messages)
        return false;
    auto* message = new FilesDroppedMessage(paths);
    // This reference keeps the message alive through the send even if a receiver adds and releases
    // its own.
    message->AddRef();
    messages->Send(kMsgFilesDropped, message);
    message->Release();
    return true;
}

void FileDropTarget::DragEnter(const DropData* data, uint32_t, int32_t x, int32_t y, uint32_t& effect)
{
    if (data && data->mHasFiles)
    {
        effect = kDropEffectCopy;
        if (mWindow)
            mWindow->FocusAndSelectAt(x, y);
        // A copy, so the paths stay valid for Drop whatever the source does with its data
        // afterwards.
        mMedium = *data;
        mAccepting = true;
        return;
    }
    effect = kDropEffectNone;
    mAccepting = false;
}

void FileDropTarget::DragOver(uint32_t, int32_t x, int32_t y, uint32_t& effect)
{
    if (!mAccepting)
    {
        effect = kDropEffectNone;
        return;
    }
    effect = kDropEffectCopy;
    if (mWindow)
        mWindow->FocusAndSelectAt(x, y);
}

void FileDropTarget::DragLeave()
{
    if (!mAccepting)
        return;
    mMedium = DropData{};
    mAccepting = false;
}

void FileDropTarget::Drop(const DropData*, uint32_t, int32_t x, int32_t y, uint32_t& effect)
{
    if (mWindow)
        mWindow->FocusAndSelectAt(x, y);
    if (!mAccepting)
    {
        effect = kDropEffectNone;
        return;
    }
    SendFilesDroppedMessage(mMedium.mPaths);
    // Sending is synchronous: the data is no longer needed.
    mMedium = DropData{};
    mAccepting = false;
    effect = kDropEffectMove;
}

bool RegisterFileDropTarget(IFileDropWindow* window, FileDropTarget*& target)
{
    if (Targets().count(window))
        return false;
    auto* made = new FileDropTarget(window);
    made->AddRef(); // the registration's
    made->AddRef(); // the caller's
    Targets()[window] = made;
    target = made;
    return true;
}

void RevokeFileDropTarget(IFileDropWindow* window, FileDropTarget* target)
{
    auto found = Targets().find(window);
    if (found != Targets().end())
    {
        found->second->Release();
        Targets().erase(found);
    }
    if (target)
        target->Release();
}

bool InjectFileDrop(IFileDropWindow* window, const std::vector<std::u16string>& paths, int32_t x, int32_t y)
{
    auto found = Targets().find(window);
    if (found == Targets().end())
        return false;
    FileDropTarget* target = found->second;
    // Focusing the window or handling the message can run code that revokes this target; the extra
    // reference keeps it alive until its last use below.
    target->AddRef();
    DropData data;
    data.mHasFiles = true;
    data.mPaths = paths;
    uint32_t effect = kDropEffectNone;
    target->DragEnter(&data, 0, x, y, effect);
    // The effect carries the outcome: DragEnter turns 0 into 1 for data it accepts, and Drop turns
    // that into 2 after the send call.
    bool accepted = effect != kDropEffectNone;
    if (accepted)
    {
        target->Drop(&data, 0, x, y, effect);
        accepted = effect == kDropEffectMove;
    }
    else
        target->DragLeave();
    target->Release();
    return accepted;
}
