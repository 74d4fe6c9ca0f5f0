#pragma once
// A multipart/form-data body. Fields and part headers are written as text into one memory
// stream; each run of text becomes a part through a child window over it, and a file part's
// own stream is the next part. Reading walks the parts in order.
//
// Wire layout (B the boundary): each part is CRLF "--" B CRLF, its header lines, CRLF, then
// its value or stream bytes; the closing delimiter is CRLF "--" B "--" CRLF. So the body starts
// with CRLF and a value is followed directly by the next delimiter.
//   field: Content-Disposition: form-data; name="NAME"
//   file:  Content-Disposition: form-data; name="NAME"[; filename="FILE"]
//          Content-Type: TYPE
//          [Content-Transfer-Encoding: ENCODING]
// Names and file names (which may come from other players) are written with '"', CR and LF
// percent-encoded (%22, %0D, %0A), so they cannot end their header; a content type or
// transfer encoding holding CR or LF fails the body.

#include "AxlNetwork/AxlInternet/HTTPRequestBody.h"

#include <string>
#include <vector>

namespace Zo::IO {
class MemoryStream;
}

class HTTPMultipartBody : public HTTPRequestBody
{
public:
    static constexpr uint32_t kType = 0x1F0B594;
    static constexpr const char* kDefaultBoundary = "ZO_HTTP_REQUEST_SIMPLE_BOUNDARY";
    static constexpr size_t kMaxBoundaryLength = 70;

    HTTPMultipartBody();

    // Allowed only before anything is added and for 1 to 70 characters; otherwise the body
    // fails.
    bool SetBoundary(const char* text);
    const std::string& GetBoundary() const { return mBoundary; }

    // A form-data part with a value (null is empty). Fails the body when it is finished or
    // the name is null.
    bool AddField(const char* name, const char* value);
    // A form-data part whose content is data's remaining bytes (the body keeps a reference).
    // Fails the body when it is finished, name, data or content type is null, or data's size
    // is unknown.
    bool AddFilePart(const char* name, Zo::IO::IStream* data, const char* contentType, const char* fileName,
                     const char* transferEncoding);
    // Writes the closing boundary as the last part.
    bool End();

    int32_t GetBodyKind() const override { return 26; }
    // The media type, "; boundary=" and the boundary.
    bool GetContentType(std::string& out) override;
    bool Finish() override;

    uint32_t GetType() override { return kType; }
    // Closes every part (false when any close failed) and drops them.
    bool Close() override;
    uint32_t GetSize() override;
    int32_t GetPosition(int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    // Finishes the body and positions the parts; a place outside 0..size fails it.
    bool SetPosition(int32_t offset, int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    uint32_t GetAvailable() override;
    // Finishes the body and reads across the parts, up to size bytes.
    uint32_t Read(void* data, uint32_t size) override;

    // '"', CR and LF of text as %22, %0D and %0A (null is empty).
    static std::string EscapeParameter(const char* text);
    static bool HasLineBreak(const char* text);

protected:
    // A body of another multipart media type (e.g. "multipart/related").
    explicit HTTPMultipartBody(const char* mediaType);
    ~HTTPMultipartBody() override;

    // A part of the given header lines (each ending in CRLF, without the delimiter) and the
    // value text (null is empty).
    bool AddTextPart(const std::string& headerLines, const char* value);
    // A part of the given header lines whose content is data's remaining bytes. Fails the body
    // when it is finished or data is null or of unknown size.
    bool AddStreamPart(const std::string& headerLines, Zo::IO::IStream* data);

private:
    struct Part
    {
        Zo::IO::IStream* mStream; // one reference held
        uint32_t mBase;           // the stream's position where the part begins
        uint32_t mLength;
    };

    bool WriteText(const std::string& text);
    void OpenSegment();
    bool CloseSegment();
    bool AppendChunk(Zo::IO::IStream* stream, uint32_t base, uint32_t length);
    bool EnterNextPart();
    void DropParts(bool& allClosed, bool close);

    std::vector<Part> mParts;
    std::string mMediaType;
    std::string mBoundary = kDefaultBoundary;
    size_t mCursor = 0;
    uint32_t mPosition = 0;
    uint32_t mTotal = 0;
    bool mSegmentClosed = true;
    uint32_t mSegmentStart = 0;
    Zo::IO::MemoryStream* mText = nullptr;
};
