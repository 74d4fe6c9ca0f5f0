/*
 * Builds the whole encoded body in one string as fields arrive, then serves it through the stream
 * calls. Reading or seeking finishes the body first, after which a further field fails it, so the
 * size cannot change under a reader. One offset into the string is the only read state, and it
 * stays between 0 and the string's length.
 */
#include "AxlNetwork/AxlInternet/HTTPFormBody.h"

#include <cstring>

void FormEncode(const char* text, std::string& out)
{
    static const char kHex[] = "0123456789ABCDEF";
    out.clear();
    if (!text)
        return;
    for (const char* c = text; *c; ++c) {
        // Unsigned, because a negative char would give a negative index into the digit table. Byte
        // 0x26 ("&") splits into 2 and 6 and becomes "%26".
        const auto byte = static_cast<unsigned char>(*c);
        // Tab through carriage return count as white space, each byte on its own, so a CR LF pair
        // becomes "++".
        if (byte == ' ' || (byte >= '\t' && byte <= '\r'))
            out.push_back('+');
        else if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9'))
            out.push_back(char(byte));
        else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    }
}

bool HTTPFormBody::AddField(const char* name, const char* value)
{
    if (mFinished || !name || mState != kStateGood)
        return Fail();
    std::string encoded;
    if (!mText.empty())
        mText.push_back('&');
    FormEncode(name, encoded);
    mText += encoded;
    mText.push_back('=');
    if (value) {
        FormEncode(value, encoded);
        mText += encoded;
    }
    // Keeps every place in the text within int32_t, which GetPosition returns.
    if (mText.size() > 0x7FFFFFFFu)
        return Fail();
    return true;
}

bool HTTPFormBody::GetContentType(std::string& out)
{
    out = "application/x-www-form-urlencoded";
    return true;
}

bool HTTPFormBody::Finish()
{
    mFinished = true;
    return true;
}

bool HTTPFormBody::Close()
{
    mState = kStateClosed;
    mText.clear();
    mText.shrink_to_fit();
    mPosition = 0;
    return true;
}

uint32_t HTTPFormBody::GetSize()
{
    return IsReadable() ? uint32_t(mText.size()) : Zo::IO::kSizeTypeError;
}

int32_t HTTPFormBody::GetPosition(int32_t positionType)
{
    if (!IsReadable())
        return -1;
    if (positionType == Zo::IO::kPositionTypeBegin)
        return int32_t(mPosition);
    // Distance from the end, zero or negative: at 4 of 10 bytes it is -6.
    if (positionType == Zo::IO::kPositionTypeEnd)
        return int32_t(int64_t(mPosition) - int64_t(mText.size()));
    return 0;
}

bool HTTPFormBody::SetPosition(int32_t offset, int32_t positionType)
{
    Finish();
    if (mState != kStateGood)
        return false;
    int64_t target;
    if (positionType == Zo::IO::kPositionTypeBegin)
        target = offset;
    else if (positionType == Zo::IO::kPositionTypeCurrent)
        target = int64_t(mPosition) + offset;
    else if (positionType == Zo::IO::kPositionTypeEnd)
        target = int64_t(mText.size()) + offset;
    else
        return Fail();
    // The end itself is a valid place; reading there returns 0 bytes.
    if (target < 0 || target > int64_t(mText.size()))
        return Fail();
    mPosition = uint32_t(target);
    return true;
}

uint32_t HTTPFormBody::GetAvailable()
{
    return IsReadable() ? uint32_t(mText.size()) - mPosition : Zo::IO::kSizeTypeError;
}

uint32_t HTTPFormBody::Read(void* data, uint32_t size)
{
    if (!data)
        return Zo::IO::kSizeTypeError;
    Finish();
    if (mState != kStateGood)
        return Zo::IO::kSizeTypeError;
    // Cannot wrap, as SetPosition and Read never move mPosition past the text's size.
    const uint32_t available = uint32_t(mText.size()) - mPosition;
    const uint32_t count = size < available ? size : available;
    std::memcpy(data, mText.data() + mPosition, count);
    mPosition += count;
    return count;
}
