#pragma once
// HTTPRequestReader: collects the bytes of one connection and takes request heads out of
// them: the request line and header lines up to the empty line, each line ended by CR LF.
// The buffer starts at 1024 bytes and doubles, up to a limit, while a head is incomplete.

#include <cstdint>
#include <string>
#include <vector>

class HTTPRequestReader
{
public:
    static constexpr uint32_t kInitialSize = 1024;
    // A request announcing a larger body is refused.
    static constexpr uint64_t kMaxContentLength = 50000000;

    enum class Head
    {
        kComplete, // the head was taken out of the buffer
        kNeedMore, // receive more bytes (ReceiveSpace) and try again
        kFailed,   // too many lines, no request line, or a refused content-length
    };
    // The status that answers a head the reader refused: 431 (more lines than the limit),
    // 413 (a content-length above kMaxContentLength); 0 for a head with no request line.
    static constexpr int32_t kStatusHeadTooLarge = 431;
    static constexpr int32_t kStatusBodyTooLarge = 413;

    // bufferLimit: the most the buffer grows to (at least kInitialSize); lineLimit: the most
    // lines of one head, the request line included.
    HTTPRequestReader(uint32_t bufferLimit, uint32_t lineLimit);

    // Looks for a complete head in the unconsumed bytes.
    Head ParseHead();
    // After kFailed: the status to answer with (see above).
    int32_t RefusalStatus() const { return mRefusalStatus; }
    // Room for received bytes at the end of the buffer, which grows when full; null (size
    // 0) when the buffer has reached its limit.
    char* ReceiveSpace(uint32_t& size);
    void Received(uint32_t count);

    // Bytes received after the last head (the start of its body, or the next request).
    const char* Buffered() const { return mBuffer.data() + mStart; }
    uint32_t BufferedSize() const { return mEnd - mStart; }
    void Consume(uint32_t count);

    const std::vector<std::string>& Lines() const { return mLines; }
    // The method (upper-cased) and target of the last complete head.
    const std::string& Method() const { return mMethod; }
    const std::string& Target() const { return mTarget; }
    uint64_t ContentLength() const { return mContentLength; }
    uint32_t RequestCount() const { return mRequests; }

    // The next line (without its CR LF) from position; position moves past the LF. A LF
    // without a CR before it does not end a line. False when no line ends before end.
    static bool SplitLine(const char* text, const char* end, const char*& position, std::string& line);
    // The lines of a head: the number of bytes up to and including the empty line; 0 when it
    // is not complete yet (lines emptied); -1 when it has more than limit lines.
    static int64_t ReadHeaderLines(const char* text, const char* end, uint32_t limit, std::vector<std::string>& lines);

private:
    bool ParseRequestLine();
    bool ReadContentLength();

    std::vector<char> mBuffer;
    uint32_t mStart = 0;
    uint32_t mEnd = 0;
    uint32_t mBufferLimit;
    uint32_t mLineLimit;
    std::vector<std::string> mLines;
    std::string mMethod;
    std::string mTarget;
    uint64_t mContentLength = 0;
    uint32_t mRequests = 0;
    int32_t mRefusalStatus = 0;
};
