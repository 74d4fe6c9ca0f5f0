/*
 * Adds Atom and stream parts to a multipart body by composing their header lines and leaving the
 * layout to the base class.
 */
#include "sharing/client/MultipartRelatedBody.h"

cMultipartRelatedBody::cMultipartRelatedBody() : HTTPMultipartBody("multipart/related") {}

bool cMultipartRelatedBody::AddAtomEntry(const char* text)
{
    if (text == nullptr) {
        return Fail();
    }
    return AddTextPart("Content-Type: application/atom+xml; charset=UTF-8\r\n", text);
}

bool cMultipartRelatedBody::AddPart(const char* contentType, const char* transferEncoding, Zo::IO::IStream* data)
{
    // Both texts go straight into header lines, where a line break would end the line and begin
    // another header.
    if (contentType == nullptr || transferEncoding == nullptr || HasLineBreak(contentType) ||
        HasLineBreak(transferEncoding)) {
        return Fail();
    }
    return AddStreamPart(std::string("Content-Type: ") + contentType + "\r\nContent-Transfer-Encoding: " +
                             transferEncoding + "\r\n",
                         data);
}
