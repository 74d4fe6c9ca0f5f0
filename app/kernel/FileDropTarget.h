#pragma once
// Files dropped on the application's window reach the program as one message (id 0x024CE123)
// listing their paths. There is no native drag-and-drop here: the headless window layer calls
// the drop hook (InjectFileDrop), which drives the window's registered FileDropTarget through
// the same steps a desktop drag would: enter, then drop.
//
// A drag offers data (DropData); the target accepts it only when it offers file paths. Paths
// are kept to 259 characters (a path buffer of 260 with its terminator).

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/messaging/MessageRC.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kMsgFilesDropped = 0x024CE123u;
constexpr size_t kDropPathCapacity = 260;

// Drop effects.
enum : uint32_t
{
    kDropEffectNone = 0,
    kDropEffectCopy = 1,
    kDropEffectMove = 2,
};

// What a drag offers: file paths (when mHasFiles) in the order the source lists them.
struct DropData
{
    bool mHasFiles = false;
    std::vector<std::u16string> mPaths;
};

// The window a target serves: the drop point moves its focus and caret.
class IFileDropWindow
{
public:
    virtual ~IFileDropWindow() = default;
    // Takes the focus and puts the caret at the character nearest the window point.
    virtual void FocusAndSelectAt(int32_t x, int32_t y) = 0;
};

class FilesDroppedMessage : public Zo::Messaging::MessageRC
{
public:
    explicit FilesDroppedMessage(const std::vector<std::u16string>& paths);
    const std::vector<std::u16string>& GetPaths() const { return mPaths; }

private:
    std::vector<std::u16string> mPaths;
};

class FileDropTarget : public Zo::AtomicRefCounted
{
public:
    explicit FileDropTarget(IFileDropWindow* window) : mWindow(window) {}

    // Accepts a drag that offers files: copy effect, focus and caret to the point, data fetched.
    void DragEnter(const DropData* data, uint32_t keyState, int32_t x, int32_t y, uint32_t& effect);
    void DragOver(uint32_t keyState, int32_t x, int32_t y, uint32_t& effect);
    // Releases the fetched data.
    void DragLeave();
    // With accepted data: sends one FilesDroppedMessage (move effect) and releases the data.
    void Drop(const DropData* data, uint32_t keyState, int32_t x, int32_t y, uint32_t& effect);

    bool IsAccepting() const { return mAccepting; }
    // The data fetched at DragEnter (empty when none is held).
    const DropData& GetFetchedData() const { return mMedium; }

private:
    ~FileDropTarget() override = default;

    IFileDropWindow* mWindow;
    bool mAccepting = false;
    DropData mMedium;
};

// Registers a target for the window (one reference held by the registration and one handed to
// the caller in target). A window has at most one target; false when it has one already.
bool RegisterFileDropTarget(IFileDropWindow* window, FileDropTarget*& target);
// Removes the window's registration and releases the caller's reference on target.
void RevokeFileDropTarget(IFileDropWindow* window, FileDropTarget* target);
// The drop hook of the window layer: a drag of these paths enters the window at (x, y) and is
// dropped there. False when the window has no target or the drop was not accepted.
bool InjectFileDrop(IFileDropWindow* window, const std::vector<std::u16string>& paths, int32_t x = 0, int32_t y = 0);
// Builds the message from paths (each cut to 259 characters) and sends it at once.
bool SendFilesDroppedMessage(const std::vector<std::u16string>& paths);
