#pragma once
// A URL-encoded form body ("a=x+y&b="): fields are added as name and value, each
// form-encoded, then the body is read as a stream.

#include "AxlNetwork/AxlInternet/HTTPRequestBody.h"

#include <string>

class HTTPFormBody final : public HTTPRequestBody
{
public:
    static constexpr uint32_t kType = 0x1F09FFB;

    HTTPFormBody() = default;

    // Appends "&" (after the first field), the encoded name, "=" and the encoded value
    // (when given). Fails the body when it is finished or the name is null.
    bool AddField(const char* name, const char* value);

    int32_t GetBodyKind() const override { return 50; }
    bool GetContentType(std::string& out) override;
    bool Finish() override;

    uint32_t GetType() override { return kType; }
    bool Close() override;
    uint32_t GetSize() override;
    int32_t GetPosition(int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    // Finishes the body; a place outside 0..size fails it.
    bool SetPosition(int32_t offset, int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    uint32_t GetAvailable() override;
    // Finishes the body and copies what is left, up to size bytes.
    uint32_t Read(void* data, uint32_t size) override;

    const std::string& GetText() const { return mText; }

private:
    std::string mText;
    uint32_t mPosition = 0;
};

// Letters and digits stay, white space becomes "+", every other byte "%XX" (upper case).
void FormEncode(const char* text, std::string& out);
