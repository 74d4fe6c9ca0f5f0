#pragma once
// The program's clipboard: up to 32 typed entries, one per format, in the order of storing.
// In system mode (mode 1) text entries are mirrored to the system clipboard, and text other
// programs copy comes in through the system link. One instance is published per process.

#include "Core/AxlKernel/thread/Mutex.h"

#include <cstdint>

class ClipboardData;
class ClipboardSystemLink;

class Clipboard
{
public:
    static constexpr uint32_t kMaxEntries = 32;
    static constexpr int32_t kModeSystem = 1;
    static constexpr int32_t kAllFormats = -1;

    Clipboard() = default;
    // Releases every entry and drops the system link.
    ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    // Once: creates the system link in system mode when the system clipboard is allowed.
    bool Init();
    // Creates (mode 1) or drops (other modes) the system link once initialised.
    void SetMode(int32_t mode);
    int32_t GetMode() const { return mMode; }
    bool IsInitialised() const { return mInitialised; }
    ClipboardSystemLink* GetSystemLink() const { return mSystemLink; }
    // Stores the data (taking a reference) in place of the entry of its format; with all 32
    // in use the oldest goes. In system mode text is written to the system clipboard too.
    // False only for null data or format 0.
    bool SetData(ClipboardData* data, bool clearFirst);
    // Stores the text as the only entry; false when its block cannot be made.
    bool SetText(const char16_t* text, int32_t length);
    // Gives out the entry of the format with an added reference; null and false without one.
    bool GetData(uint32_t format, ClipboardData** data);
    // kAllFormats releases every entry and answers their count; another format answers 1
    // when its entry was there and removed, else 0.
    int32_t RemoveData(int32_t format);
    // Entries held, for tests and diagnostics.
    uint32_t GetEntryCount();
    uint32_t GetFormatAt(uint32_t index);

private:
    struct Entry
    {
        uint32_t format = 0;
        ClipboardData* data = nullptr;
    };
    uint32_t CountLocked() const;
    void RemoveAtLocked(uint32_t index);
    void CreateLinkLocked();
    void DropLinkLocked();

    bool mInitialised = false;
    int32_t mMode = 0;
    ClipboardSystemLink* mSystemLink = nullptr;
    Entry mEntries[kMaxEntries + 1];
    Zo::Thread::Mutex mLock;
    bool mSystemAllowed = true;
};

// The published clipboard; with create, one is made and published when there is none.
Clipboard* GetClipboard(bool create);
// Publishes the instance (null unpublishes) and returns the one published before.
Clipboard* SetClipboard(Clipboard* clipboard);
