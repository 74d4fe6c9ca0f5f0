/*
 * Serves an in-memory string through the reference-counted IFile interface, with one read position
 * that Read, SkipBytes and Seek move.
 */
#pragma once
// A file over a text, as the kit's file opener gives it.

#include "compat/flashkit/KitFile.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace FlashKit::Testing {

class cTextFile final : public IFile
{
public:
    explicit cTextFile(std::string text) : mText(std::move(text)) {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        // The count is kept in a local because the object, and mRefs with it, is gone after the
        // delete.
        const int32_t refs = --mRefs;
        if (refs == 0)
            delete this;
        return refs;
    }
    int32_t GetLength() override { return int32_t(mText.size()); }
    int64_t GetLength64() override { return int64_t(mText.size()); }
    int32_t Tell() override { return mAt; }
    int32_t Read(void* buffer, int32_t count) override
    {
        // A read past the end is cut short: with 3 bytes left, asking for 10 gives 3, and the next
        // read gives 0.
        const int32_t n = std::min(count, BytesAvailable());
        std::memcpy(buffer, mText.data() + mAt, size_t(n));
        mAt += n;
        return n;
    }
    int32_t SkipBytes(int32_t count) override { return mAt += std::min(count, BytesAvailable()); }
    int32_t BytesAvailable() override { return int32_t(mText.size()) - mAt; }
    int32_t Seek(int32_t offset, int32_t) override { return mAt = offset; }
    bool IsOpen() override { return true; }
    bool Close() override { return true; }

private:
    ~cTextFile() override = default;
    std::string mText;
    int32_t mAt = 0;
    // Starts at 1 for whoever creates it, so one Release without an AddRef deletes it.
    int32_t mRefs = 1;
};

} // namespace FlashKit::Testing
