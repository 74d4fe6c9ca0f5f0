#pragma once
// TdfString: NUL-terminated UTF-8 text of a TDF member. It owns a buffer from its memory
// group, or points without owning into a string block or a receive buffer.
// Flags: bit 0 owns the buffer; bit 1 a copy of this string copies the text.

#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstdint>

namespace Varda {

class TdfString
{
public:
    static constexpr uint8_t kOwnsBuffer = 1;
    static constexpr uint8_t kCopyOnCopy = 2;

    explicit TdfString(MemoryGroupId group = kMemoryGroupSdk) : mGroup(group), mFlags(kCopyOnCopy) {}
    // Copies the text when other has bit 1, else shares its pointer (not owned, bit 1 clear).
    TdfString(const TdfString& other, MemoryGroupId group);
    TdfString(TdfString&& other) noexcept;
    TdfString& operator=(TdfString&& other) noexcept;
    TdfString(const TdfString&) = delete;
    TdfString& operator=(const TdfString&) = delete;
    ~TdfString() { release(); }

    // length 0: the text's own length. False when the buffer cannot be allocated.
    bool set(const char* text, uint32_t length = 0);
    // Points at text without owning it; returns the position after its NUL.
    const char* setReference(const char* text);
    // Copies text and its NUL to position and points there; returns the position after the NUL.
    uint8_t* copyIntoBlock(const char* text, uint8_t* position);
    void release();
    // Overwrites an owned text with zeros before releasing it (for secrets).
    void wipe();

    const char* c_str() const { return mText; }
    uint32_t length() const { return mLength; }
    bool empty() const { return mLength == 0; }
    uint8_t flags() const { return mFlags; }
    MemoryGroupId getMemoryGroup() const { return mGroup; }

private:
    const char* mText = "";
    uint32_t mLength = 0;
    MemoryGroupId mGroup;
    uint8_t mFlags;
};

} // namespace Varda
