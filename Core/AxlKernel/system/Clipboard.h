#pragma once
// The program's clipboard store: the data currently offered, keyed by format id. One per
// process (GetClipboard). Placing data and the transfer to and from the system clipboard
// belong to the application shell.

#include "Core/AxlKernel/thread/Mutex.h"

#include <cstdint>

class ClipboardData;
class SystemClipboard; // created by the application shell

class Clipboard
{
public:
    static constexpr uint32_t kMaxEntries = 32;
    static constexpr uint32_t kRemoveAll = 0xFFFFFFFFu;

    Clipboard();
    ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    // The data of the format with a reference taken (or null) in *data; true when found.
    bool GetData(uint32_t format, ClipboardData** data);
    // kRemoveAll releases every entry and returns their number; otherwise removes the
    // format's entry, keeping the order of the rest, and returns 1 (0 when absent).
    uint32_t RemoveData(uint32_t format);
    // Stores data (a reference taken) under its format, replacing data of the same format;
    // false for null data, format 0, or a full table.
    bool PutData(ClipboardData* data);

    uint32_t GetCount();
    // The format of the entry at the index in the order of storing; 0 past the last.
    uint32_t GetFormatAt(uint32_t index);
    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }
    uint32_t GetTimeout() const { return mTimeoutMs; }
    // The state the application shell keeps here: its system-clipboard object (null until
    // it creates one), a flag of its own (false at first) and whether transfer is enabled
    // (true at first).
    SystemClipboard* GetSystemClipboard() const { return mSystemClipboard; }
    void SetSystemClipboard(SystemClipboard* system) { mSystemClipboard = system; }
    bool GetFlag() const { return mFlag; }
    void SetFlag(bool flag) { mFlag = flag; }
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }

private:
    struct Entry
    {
        uint32_t mFormat;
        ClipboardData* mData;
    };

    bool mFlag = false;
    int32_t mMode = 0;
    SystemClipboard* mSystemClipboard = nullptr;
    Entry mEntries[kMaxEntries + 1] = {}; // in use from the front, ended by format 0
    Zo::Thread::Mutex mMutex;
    uint32_t mTimeoutMs = 1000;
    bool mEnabled = true;
};

// The process's clipboard store.
Clipboard& GetClipboard();
