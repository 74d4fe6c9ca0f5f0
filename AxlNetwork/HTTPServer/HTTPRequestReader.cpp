/*
 * Cuts the byte stream of a connection into request heads, however the bytes were split on
 * arrival. The caller fills the space from ReceiveSpace, reports the count through Received and
 * calls ParseHead until it has a head; body bytes stay buffered until Consume takes them. The
 * unconsumed bytes lie from mStart to mEnd, and clamping in Received and Consume keeps both inside
 * the buffer. Each try parses again from mStart, so an unfinished head leaves no state behind.
 */
#include "AxlNetwork/HTTPServer/HTTPRequestReader.h"

#include "Core/AxlKernel/text/CString.h"

#include <algorithm>
#include <cstring>

HTTPRequestReader::HTTPRequestReader(uint32_t bufferLimit, uint32_t lineLimit)
    : mBuffer(kInitialSize), mBufferLimit(std::max(bufferLimit, kInitialSize)), mLineLimit(lineLimit)
{
}

bool HTTPRequestReader::SplitLine(const char* text, const char* end, const char*& position, std::string& line)
{
    // A CR that is the last byte so far does not end the line yet, since its LF may still arrive.
    for (const char* at = position; at + 1 < end; ++at)
    {
        if (at[0] != '\r' || at[1] != '\n')
            continue;
        line.assign(position, at);
        position = at + 2;
        return true;
    }
    (void)text;
    return false;
}

int64_t HTTPRequestReader::ReadHeaderLines(const char* text, const char* end, uint32_t limit,
                                           std::vector<std::string>& lines)
{
    lines.clear();
    const char* position = text;
    std::string line;
    while (SplitLine(text, end, position, line))
    {
        // The count includes the empty line: "GET / HTTP/1.1" with its CR LF and the empty one
        // after it gives 14 + 2 + 2 = 18.
        if (line.empty())
            return position - text;
        // Checked per line and not at the end, so a head that never ends is refused at its first
        // line over the limit.
        if (lines.size() >= limit)
        {
            lines.clear();
            return -1;
        }
        lines.push_back(line);
    }
    lines.clear();
    return 0;
}

HTTPRequestReader::Head HTTPRequestReader::ParseHead()
{
    mMethod.clear();
    mTarget.clear();
    mContentLength = 0;
    mRefusalStatus = 0;
    const char* text = mBuffer.data() + mStart;
    const int64_t used = ReadHeaderLines(text, mBuffer.data() + mEnd, mLineLimit, mLines);
    if (used < 0)
    {
        mRefusalStatus = kStatusHeadTooLarge;
        return Head::kFailed;
    }
    if (used == 0)
        return Head::kNeedMore;
    // mLines holds copies, so the bytes can go now; what follows in the buffer is the body or the
    // next request.
    Consume(uint32_t(used));
    if (!ParseRequestLine())
        return Head::kFailed;
    if (!ReadContentLength())
    {
        mRefusalStatus = kStatusBodyTooLarge;
        return Head::kFailed;
    }
    ++mRequests;
    return Head::kComplete;
}

bool HTTPRequestReader::ParseRequestLine()
{
    if (mLines.empty())
        return false;
    const std::string& line = mLines.front();
    // Without a space the whole line becomes the method and the target stays empty.
    const size_t space = line.find(' ');
    mMethod = line.substr(0, space);
    // Every byte, NULs included, so that no text after a NUL keeps its case.
    for (char& c : mMethod)
        c = Zo::StdC::ToUpperAscii(c);
    if (space != std::string::npos)
    {
        const size_t next = line.find(' ', space + 1);
        mTarget = line.substr(space + 1, next == std::string::npos ? std::string::npos : next - space - 1);
    }
    return true;
}

bool HTTPRequestReader::ReadContentLength()
{
    static constexpr char kName[] = "content-length";
    constexpr size_t kNameLength = sizeof kName - 1;
    for (size_t i = 1; i < mLines.size(); ++i)
    {
        const std::string& line = mLines[i];
        if (line.size() <= kNameLength || line[kNameLength] != ':' ||
            Zo::StdC::Strnicmp(line.c_str(), kName, kNameLength) != 0)
            continue;
        size_t at = kNameLength + 1;
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        uint64_t value = 0;
        for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
        {
            value = value * 10 + uint64_t(line[at] - '0');
            // Tested after each digit, so the value never passes 500,000,009 and cannot overflow.
            if (value > kMaxContentLength)
                return false;
        }
        mContentLength = value;
        return true;
    }
    return true;
}

char* HTTPRequestReader::ReceiveSpace(uint32_t& size)
{
    // Consumed bytes at the front make room first.
    if (mStart > 0)
    {
        // The two ranges may overlap, hence memmove. Pointers from Buffered are stale after this
        // call.
        std::memmove(mBuffer.data(), mBuffer.data() + mStart, mEnd - mStart);
        mEnd -= mStart;
        mStart = 0;
    }
    if (mEnd == mBuffer.size() && mBuffer.size() < mBufferLimit)
        mBuffer.resize(std::min<size_t>(size_t(mEnd) * 2, mBufferLimit));
    size = uint32_t(mBuffer.size()) - mEnd;
    return size ? mBuffer.data() + mEnd : nullptr;
}

void HTTPRequestReader::Received(uint32_t count)
{
    mEnd = std::min<uint32_t>(mEnd + count, uint32_t(mBuffer.size()));
}

void HTTPRequestReader::Consume(uint32_t count)
{
    mStart += std::min(count, mEnd - mStart);
    // An emptied buffer starts again at its front, which spares the next ReceiveSpace the move.
    if (mStart == mEnd)
        mStart = mEnd = 0;
}
