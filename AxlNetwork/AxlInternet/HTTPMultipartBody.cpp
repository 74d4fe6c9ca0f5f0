/*
 * Assembles a multipart body from two sources: text it writes itself (delimiters, part headers,
 * plain values) and streams supplied by the caller. Text gathers in one memory stream; when a
 * caller's stream must follow, the gathered stretch is closed into an entry of its own, so the
 * part list holds the bytes in sending order. Finish writes the closing delimiter and blocks
 * further parts. Reading then walks the list with a cursor, while mPosition counts bytes over the
 * whole body and mTotal is the sum of the part lengths.
 */
#include "AxlNetwork/AxlInternet/HTTPMultipartBody.h"

#include "Core/AxlKernel/io/StreamChild.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstring>
#include <new>

HTTPMultipartBody::HTTPMultipartBody() : HTTPMultipartBody("multipart/form-data") {}

HTTPMultipartBody::HTTPMultipartBody(const char* mediaType) : mMediaType(mediaType)
{
    mText = new (std::nothrow) Zo::IO::MemoryStream();
    if (mText) {
        mText->AddRef();
        mText->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        mText->SetOption(Zo::IO::MemoryStream::kOptionGrowthFactor, 0.0f);
        mText->SetOption(Zo::IO::MemoryStream::kOptionGrowthIncrement, 1024.0f);
    }
}

// Gives back the references only; callers' streams are not closed here, unlike in Close.
HTTPMultipartBody::~HTTPMultipartBody()
{
    bool allClosed = true;
    DropParts(allClosed, false);
    if (mText)
        mText->Release();
}

void HTTPMultipartBody::DropParts(bool& allClosed, bool close)
{
    for (Part& part : mParts) {
        if (close && !part.mStream->Close())
            allClosed = false;
        part.mStream->Release();
    }
    mParts.clear();
    mCursor = 0;
}

bool HTTPMultipartBody::SetBoundary(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    // The boundary is copied into the text with each part, so it can change only while nothing has
    // been written; otherwise earlier delimiters would disagree with the content type.
    const bool nothingAdded = mParts.empty() && mSegmentClosed && (!mText || mText->GetSize() == 0);
    if (!nothingAdded || length < 1 || length > kMaxBoundaryLength)
        return Fail();
    mBoundary = text;
    return true;
}

bool HTTPMultipartBody::WriteText(const std::string& text)
{
    if (!mText || text.size() > 0xFFFFFFFFu || !mText->Write(text.data(), uint32_t(text.size())))
        return Fail();
    return true;
}

void HTTPMultipartBody::OpenSegment()
{
    // Does nothing while a segment is open, so successive text fields share one segment and become
    // one entry in the part list.
    if (mSegmentClosed && mText) {
        mSegmentStart = uint32_t(mText->GetPosition());
        mSegmentClosed = false;
    }
}

bool HTTPMultipartBody::AppendChunk(Zo::IO::IStream* stream, uint32_t base, uint32_t length)
{
    // Checked before taking the reference, so a refused part leaves nothing to release. The limit
    // keeps positions in the body within int32_t.
    if (uint64_t(mTotal) + length > 0x7FFFFFFFu)
        return Fail();
    stream->AddRef();
    mParts.push_back(Part{stream, base, length});
    mTotal += length;
    return true;
}

bool HTTPMultipartBody::CloseSegment()
{
    if (mFinished || !mText || mSegmentClosed)
        return Fail();
    const uint32_t end = uint32_t(mText->GetPosition());
    auto* child = new (std::nothrow) Zo::IO::StreamChild();
    if (!child)
        return Fail();
    child->AddRef();
    // The child is a window on the shared text: if the segment began at 0 and the text now ends at
    // 120, it covers 120 bytes, and the next segment starts at 120.
    const bool opened = child->Open(mText, mSegmentStart, end - mSegmentStart) && child->SetPosition(0);
    const bool added = opened && AppendChunk(child, 0, end - mSegmentStart);
    // Drops only the reference taken above; a child that was added is kept by the one AppendChunk
    // took.
    child->Release();
    if (!added)
        return Fail();
    mSegmentStart = end;
    mSegmentClosed = true;
    return true;
}

// A quote would end the quoted value and a line break the header line, so these three characters
// are replaced; everything else, "%" included, stays. A null text gives an empty string.
std::string HTTPMultipartBody::EscapeParameter(const char* text)
{
    std::string out;
    for (const char* c = text; c && *c; ++c) {
        switch (*c) {
        case '"': out += "%22"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        default: out += *c; break;
        }
    }
    return out;
}

bool HTTPMultipartBody::HasLineBreak(const char* text)
{
    return text && std::strpbrk(text, "\r\n") != nullptr;
}

bool HTTPMultipartBody::AddTextPart(const std::string& headerLines, const char* value)
{
    if (mFinished || mState != kStateGood)
        return Fail();
    OpenSegment();
    std::string text = "\r\n--" + mBoundary + "\r\n" + headerLines + "\r\n";
    if (value)
        text += value;
    return WriteText(text);
}

bool HTTPMultipartBody::AddStreamPart(const std::string& headerLines, Zo::IO::IStream* data)
{
    if (mFinished || !data || mState != kStateGood)
        return Fail();
    // All questions to the stream come before any text is written, so one that cannot be measured
    // leaves no part header behind.
    const uint32_t size = data->GetSize();
    if (size == 0xFFFFFFFFu || size == 0xFFFFFFFEu)
        return Fail();
    const uint32_t available = data->GetAvailable();
    const int32_t position = data->GetPosition();
    if (available == Zo::IO::kSizeTypeError || position < 0)
        return Fail();
    OpenSegment();
    if (!WriteText("\r\n--" + mBoundary + "\r\n" + headerLines + "\r\n") || !CloseSegment())
        return false;
    // The part starts at the stream's current place, not at 0: a stream of 100 bytes standing at
    // 30, with 70 available, gives base 30 and length 70.
    return AppendChunk(data, uint32_t(position), available);
}

bool HTTPMultipartBody::AddField(const char* name, const char* value)
{
    if (!name)
        return Fail();
    return AddTextPart("Content-Disposition: form-data; name=\"" + EscapeParameter(name) + "\"\r\n", value);
}

bool HTTPMultipartBody::AddFilePart(const char* name, Zo::IO::IStream* data, const char* contentType,
                                    const char* fileName, const char* transferEncoding)
{
    // These two go into the header lines unescaped, so a line break in them would start a new line
    // there; name and fileName are escaped instead.
    if (!name || !contentType || HasLineBreak(contentType) || HasLineBreak(transferEncoding))
        return Fail();
    std::string lines = "Content-Disposition: form-data; name=\"" + EscapeParameter(name) + "\"";
    if (fileName)
        lines += "; filename=\"" + EscapeParameter(fileName) + "\"";
    lines += "\r\nContent-Type: ";
    lines += contentType;
    lines += "\r\n";
    if (transferEncoding) {
        lines += "Content-Transfer-Encoding: ";
        lines += transferEncoding;
        lines += "\r\n";
    }
    return AddStreamPart(lines, data);
}

bool HTTPMultipartBody::End()
{
    if (mState != kStateGood)
        return false;
    if (mFinished)
        return true;
    // Starts a segment after a stream part, or continues the one left open by text fields, so the
    // closing delimiter lands last.
    OpenSegment();
    if (!WriteText("\r\n--" + mBoundary + "--\r\n") || !CloseSegment())
        return false;
    // The closing delimiter is written once: a later Finish only rewinds.
    mFinished = true;
    mPosition = 0;
    mCursor = 0;
    return true;
}

bool HTTPMultipartBody::GetContentType(std::string& out)
{
    out = mMediaType + "; boundary=" + mBoundary;
    return true;
}

bool HTTPMultipartBody::Finish()
{
    if (!mFinished && mState == kStateGood) {
        // A body with no parts gets no closing delimiter and reads as 0 bytes.
        if (mText && mText->GetSize() > 0)
            mFinished = End();
        else
            mFinished = true;
        mPosition = 0;
        mCursor = 0;
    }
    return mFinished && mState == kStateGood;
}

bool HTTPMultipartBody::Close()
{
    mState = kStateClosed;
    bool allClosed = true;
    DropParts(allClosed, true);
    if (mText) {
        mText->Release();
        mText = nullptr;
    }
    mPosition = mTotal = 0;
    return allClosed;
}

uint32_t HTTPMultipartBody::GetSize()
{
    return IsReadable() ? mTotal : Zo::IO::kSizeTypeError;
}

int32_t HTTPMultipartBody::GetPosition(int32_t positionType)
{
    if (!IsReadable())
        return -1;
    if (positionType == Zo::IO::kPositionTypeBegin)
        return int32_t(mPosition);
    if (positionType == Zo::IO::kPositionTypeEnd)
        return int32_t(int64_t(mPosition) - int64_t(mTotal));
    return 0;
}

uint32_t HTTPMultipartBody::GetAvailable()
{
    return IsReadable() ? mTotal - mPosition : Zo::IO::kSizeTypeError;
}

bool HTTPMultipartBody::SetPosition(int32_t offset, int32_t positionType)
{
    if (!Finish())
        return false;
    int64_t target = offset;
    if (positionType == Zo::IO::kPositionTypeCurrent)
        target += mPosition;
    else if (positionType == Zo::IO::kPositionTypeEnd)
        target += mTotal;
    else if (positionType != Zo::IO::kPositionTypeBegin)
        return Fail();
    if (target < 0 || target > int64_t(mTotal))
        return Fail();
    uint32_t remaining = uint32_t(target);
    size_t index = 0;
    // With lengths 100 and 50, place 120 leaves 20 in the second part; place 100 lands at that
    // part's start, since >= steps past a part that is used up. Place 150 passes both and needs no
    // seek.
    while (index < mParts.size() && remaining >= mParts[index].mLength) {
        remaining -= mParts[index].mLength;
        ++index;
    }
    // Later parts are put at their start when reading enters them.
    if (index < mParts.size() && !mParts[index].mStream->SetPosition(int32_t(mParts[index].mBase + remaining)))
        return Fail();
    mCursor = index;
    mPosition = uint32_t(target);
    return true;
}

bool HTTPMultipartBody::EnterNextPart()
{
    // A stream may back more than one part: each part starts from its own place.
    if (++mCursor < mParts.size())
        return mParts[mCursor].mStream->SetPosition(int32_t(mParts[mCursor].mBase));
    return true;
}

uint32_t HTTPMultipartBody::Read(void* data, uint32_t size)
{
    if (!data || !Finish())
        return Zo::IO::kSizeTypeError;
    if (mPosition == 0 && mCursor != 0) {
        mCursor = 0;
        if (!mParts.empty() && !mParts[0].mStream->SetPosition(int32_t(mParts[0].mBase)))
            return Zo::IO::kSizeTypeError;
    }
    auto* out = static_cast<uint8_t*>(data);
    uint32_t done = 0;
    while (done < size && mCursor < mParts.size()) {
        const Part& part = mParts[mCursor];
        Zo::IO::IStream* stream = part.mStream;
        // What is left of the part, never more than it counted for in the size.
        const int32_t at = stream->GetPosition();
        if (at < 0)
            return Zo::IO::kSizeTypeError;
        // Base 30 and length 70 end at 100, so a stream at 90 has 10 bytes left, and one at or
        // past 100 counts as used up. The sum is taken in 64 bits so that it cannot wrap.
        const uint64_t end = uint64_t(part.mBase) + part.mLength;
        const uint32_t available = uint64_t(at) >= end ? 0 : uint32_t(end - uint64_t(at));
        if (available == 0) {
            if (!EnterNextPart())
                return Zo::IO::kSizeTypeError;
            continue;
        }
        const uint32_t want = size - done < available ? size - done : available;
        const uint32_t got = stream->Read(out + done, want);
        if (got == Zo::IO::kSizeTypeError)
            return Zo::IO::kSizeTypeError;
        // A stream that ends before its recorded length is left for the next part, since asking it
        // again could loop forever; the body then yields fewer bytes than GetSize reported.
        if (got == 0) {
            if (!EnterNextPart())
                return Zo::IO::kSizeTypeError;
            continue;
        }
        done += got;
        mPosition += got;
    }
    return done;
}
