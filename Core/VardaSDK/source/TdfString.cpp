#include "Core/VardaSDK/include/VardaSDK/TdfString.h"

#include <cstring>
#include <string.h>

namespace Varda {

namespace {

const char kEmpty[1] = {0};

} // namespace

TdfString::TdfString(const TdfString& other, MemoryGroupId group) : mGroup(group), mFlags(kCopyOnCopy)
{
    if (other.mFlags & kCopyOnCopy)
        set(other.mText, other.mLength);
    else {
        mText = other.mText;
        mLength = other.mLength;
        mFlags = 0;
    }
}

TdfString::TdfString(TdfString&& other) noexcept
    : mText(other.mText), mLength(other.mLength), mGroup(other.mGroup), mFlags(other.mFlags)
{
    other.mText = kEmpty;
    other.mLength = 0;
    other.mFlags = kCopyOnCopy;
}

TdfString& TdfString::operator=(TdfString&& other) noexcept
{
    if (this != &other) {
        release();
        mText = other.mText;
        mLength = other.mLength;
        mGroup = other.mGroup;
        mFlags = other.mFlags;
        other.mText = kEmpty;
        other.mLength = 0;
        other.mFlags = kCopyOnCopy;
    }
    return *this;
}

bool TdfString::set(const char* text, uint32_t length)
{
    if (text == mText && text && (length == 0 || length == mLength))
        return true;
    if (text && length == 0)
        length = uint32_t(std::strlen(text));
    // Texts replaced in an owned buffer are overwritten, never left behind: a string may have
    // held a password.
    if (!text || length == 0) {
        if (mFlags & kOwnsBuffer)
            explicit_bzero(const_cast<char*>(mText), mLength);
        else
            mText = kEmpty;
        mLength = 0;
        return true;
    }
    // An owned buffer is reused only for a text no longer than the current length.
    if (!(mFlags & kOwnsBuffer) || mLength < length) {
        char* buffer = static_cast<char*>(GroupAlloc(mGroup, size_t(length) + 1));
        if (!buffer)
            return false;
        std::memmove(buffer, text, length);
        buffer[length] = 0;
        if (mFlags & kOwnsBuffer) {
            explicit_bzero(const_cast<char*>(mText), mLength);
            GroupFree(mGroup, const_cast<char*>(mText));
        }
        mText = buffer;
    } else {
        std::memmove(const_cast<char*>(mText), text, length);
        explicit_bzero(const_cast<char*>(mText) + length, mLength - length + 1);
    }
    mLength = length;
    mFlags = uint8_t(mFlags | kOwnsBuffer | kCopyOnCopy);
    return true;
}

const char* TdfString::setReference(const char* text)
{
    release();
    if (!text)
        return nullptr;
    mText = text;
    mLength = uint32_t(std::strlen(text));
    mFlags = 0;
    return text + mLength + 1;
}

uint8_t* TdfString::copyIntoBlock(const char* text, uint8_t* position)
{
    const size_t n = std::strlen(text);
    std::memmove(position, text, n + 1);
    release();
    mText = reinterpret_cast<const char*>(position);
    mLength = uint32_t(n);
    mFlags = 0;
    return position + n + 1;
}

void TdfString::wipe()
{
    if (mFlags & kOwnsBuffer)
        explicit_bzero(const_cast<char*>(mText), mLength);
    release();
}

void TdfString::release()
{
    if (mFlags & kOwnsBuffer)
        GroupFree(mGroup, const_cast<char*>(mText));
    mText = kEmpty;
    mLength = 0;
    mFlags = uint8_t(mFlags & ~kOwnsBuffer);
}

} // namespace Varda
