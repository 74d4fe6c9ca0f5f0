#pragma once
// The multipart/related body of the video upload: the multipart layout of HTTPMultipartBody
// with two part kinds of its own (B the boundary):
//   Atom part:    CRLF "--" B CRLF "Content-Type: application/atom+xml; charset=UTF-8" CRLF CRLF TEXT
//   stream part:  CRLF "--" B CRLF "Content-Type: " TYPE CRLF
//                 "Content-Transfer-Encoding: " ENCODING CRLF CRLF, then the stream's bytes
// A null text, type, encoding or stream, a type or encoding holding CR or LF, or a stream of
// unknown size fails the body.

#include "AxlNetwork/AxlInternet/HTTPMultipartBody.h"

class cMultipartRelatedBody final : public HTTPMultipartBody
{
public:
    static constexpr uint32_t kType = 0x055EB78E;

    cMultipartRelatedBody();

    bool AddAtomEntry(const char* text);
    bool AddPart(const char* contentType, const char* transferEncoding, Zo::IO::IStream* data);

    uint32_t GetType() override { return kType; }

private:
    ~cMultipartRelatedBody() override = default;
};
