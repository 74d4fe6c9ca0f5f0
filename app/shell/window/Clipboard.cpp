#include "app/shell/window/Clipboard.h"

#include "app/shell/window/ClipboardData.h"
#include "app/shell/window/ClipboardSystemLink.h"

#include <mutex>

namespace {

std::mutex gPublishedLock;
Clipboard* gPublished = nullptr;

} // namespace

Clipboard* GetClipboard(bool create)
{
    std::lock_guard<std::mutex> guard(gPublishedLock);
    if (!gPublished && create)
        gPublished = new Clipboard();
    return gPublished;
}

Clipboard* SetClipboard(Clipboard* clipboard)
{
    std::lock_guard<std::mutex> guard(gPublishedLock);
    Clipboard* previous = gPublished;
    gPublished = clipboard;
    return previous;
}

Clipboard::~Clipboard()
{
    Zo::Thread::AutoMutex guard(mLock);
    RemoveData(kAllFormats);
    DropLinkLocked();
}

bool Clipboard::Init()
{
    Zo::Thread::AutoMutex guard(mLock);
    if (mInitialised)
        return true;
    mInitialised = true;
    if (mSystemAllowed && !mSystemLink && mMode == kModeSystem)
        CreateLinkLocked();
    return true;
}

void Clipboard::SetMode(int32_t mode)
{
    Zo::Thread::AutoMutex guard(mLock);
    mMode = mode;
    if (!mInitialised)
        return;
    if (mode == kModeSystem) {
        if (mSystemAllowed && !mSystemLink)
            CreateLinkLocked();
    } else {
        DropLinkLocked();
    }
}

void Clipboard::CreateLinkLocked()
{
    mSystemLink = new ClipboardSystemLink(this);
}

void Clipboard::DropLinkLocked()
{
    ClipboardSystemLink* link = mSystemLink;
    mSystemLink = nullptr;
    delete link;
}

uint32_t Clipboard::CountLocked() const
{
    uint32_t count = 0;
    while (count < kMaxEntries && mEntries[count].format != 0)
        ++count;
    return count;
}

void Clipboard::RemoveAtLocked(uint32_t index)
{
    if (mEntries[index].data)
        mEntries[index].data->Release();
    for (uint32_t i = index; i < kMaxEntries; ++i)
        mEntries[i] = mEntries[i + 1];
    mEntries[kMaxEntries] = Entry{};
}

bool Clipboard::SetData(ClipboardData* data, bool clearFirst)
{
    if (!data || data->GetFormat() == 0) // format 0 marks the end of the table
        return false;
    mLock.Lock();
    if (clearFirst)
        RemoveData(kAllFormats);
    const uint32_t format = data->GetFormat();
    for (uint32_t i = 0; i < CountLocked(); ++i) {
        if (mEntries[i].format == format) {
            RemoveAtLocked(i);
            break;
        }
    }
    data->AddRef();
    uint32_t slot = CountLocked();
    if (slot == kMaxEntries) {
        RemoveAtLocked(0); // the oldest goes
        slot = kMaxEntries - 1;
    }
    mEntries[slot] = Entry{format, data};
    if (mMode == kModeSystem && format == ClipboardData::kFormatText && mSystemLink) {
        ClipboardSystemLink* link = mSystemLink;
        const uint32_t size = data->GetSize();
        mLock.Unlock(); // the system clipboard is written outside the lock
        link->WriteText(static_cast<const char16_t*>(data->GetData()), size >= 2 ? size / 2 - 1 : 0);
        mLock.Lock();
    }
    mLock.Unlock();
    return true;
}

bool Clipboard::SetText(const char16_t* text, int32_t length)
{
    ClipboardData* data = ClipboardData::CreateTextData(text, length);
    if (!data)
        return false;
    SetData(data, true);
    data->Release();
    return true;
}

bool Clipboard::GetData(uint32_t format, ClipboardData** data)
{
    Zo::Thread::AutoMutex guard(mLock);
    if (data)
        *data = nullptr;
    for (uint32_t i = 0; i < CountLocked(); ++i) {
        if (mEntries[i].format == format) {
            if (data) {
                mEntries[i].data->AddRef();
                *data = mEntries[i].data;
            }
            return true;
        }
    }
    return false;
}

int32_t Clipboard::RemoveData(int32_t format)
{
    Zo::Thread::AutoMutex guard(mLock);
    if (format == kAllFormats) {
        const uint32_t count = CountLocked();
        for (uint32_t i = 0; i < count; ++i) {
            mEntries[i].data->Release();
            mEntries[i] = Entry{};
        }
        return int32_t(count);
    }
    for (uint32_t i = 0; i < CountLocked(); ++i) {
        if (mEntries[i].format == uint32_t(format)) {
            RemoveAtLocked(i);
            return 1;
        }
    }
    return 0;
}

uint32_t Clipboard::GetEntryCount()
{
    Zo::Thread::AutoMutex guard(mLock);
    return CountLocked();
}

uint32_t Clipboard::GetFormatAt(uint32_t index)
{
    Zo::Thread::AutoMutex guard(mLock);
    return index < kMaxEntries ? mEntries[index].format : 0;
}
