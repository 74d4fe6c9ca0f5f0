#include "Core/AxlKernel/system/Clipboard.h"
#include "Core/AxlKernel/system/ClipboardData.h"

Clipboard::Clipboard() = default;

Clipboard::~Clipboard()
{
    RemoveData(kRemoveAll);
}

bool Clipboard::GetData(uint32_t format, ClipboardData** data)
{
    Zo::Thread::AutoMutex lock(mMutex);
    for (const Entry* entry = mEntries; entry->mFormat != 0; ++entry)
    {
        if (entry->mFormat == format)
        {
            if (data)
            {
                entry->mData->AddRef();
                *data = entry->mData;
            }
            return true;
        }
    }
    if (data)
        *data = nullptr;
    return false;
}

uint32_t Clipboard::RemoveData(uint32_t format)
{
    Zo::Thread::AutoMutex lock(mMutex);
    if (format == kRemoveAll)
    {
        uint32_t count = 0;
        for (Entry* entry = mEntries; entry->mFormat != 0; ++entry, ++count)
        {
            entry->mData->Release();
            *entry = Entry{0, nullptr};
        }
        return count;
    }
    for (uint32_t i = 0; mEntries[i].mFormat != 0; ++i)
    {
        if (mEntries[i].mFormat != format)
            continue;
        mEntries[i].mData->Release();
        for (; mEntries[i].mFormat != 0; ++i) // the terminating pair moves up too
            mEntries[i] = mEntries[i + 1];
        return 1;
    }
    return 0;
}

bool Clipboard::PutData(ClipboardData* data)
{
    if (!data || data->GetFormat() == 0)
        return false;
    Zo::Thread::AutoMutex lock(mMutex);
    uint32_t i = 0;
    for (; mEntries[i].mFormat != 0; ++i)
    {
        if (mEntries[i].mFormat == data->GetFormat())
        {
            data->AddRef();
            mEntries[i].mData->Release();
            mEntries[i].mData = data;
            return true;
        }
    }
    if (i >= kMaxEntries)
        return false;
    data->AddRef();
    mEntries[i] = Entry{data->GetFormat(), data};
    return true;
}

uint32_t Clipboard::GetCount()
{
    Zo::Thread::AutoMutex lock(mMutex);
    uint32_t count = 0;
    while (mEntries[count].mFormat != 0)
        ++count;
    return count;
}

uint32_t Clipboard::GetFormatAt(uint32_t index)
{
    Zo::Thread::AutoMutex lock(mMutex);
    for (uint32_t i = 0; i <= index && i < kMaxEntries; ++i)
    {
        if (mEntries[i].mFormat == 0)
            return 0;
        if (i == index)
            return mEntries[i].mFormat;
    }
    return 0;
}

Clipboard& GetClipboard()
{
    static Clipboard clipboard;
    return clipboard;
}
