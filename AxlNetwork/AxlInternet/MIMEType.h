#pragma once
// MIME type and subtype names by code (one code space for both), the "type/subtype" writer,
// and the file-extension table by which the embedded server picks a content type.

#include <cstddef>
#include <cstdint>

enum MIMENameCode : int32_t
{
    kMIMEText = 1,
    kMIMEMultipart = 2,
    kMIMEApplication = 4,
    kMIMEImage = 5,
    kMIMEHtml = 12,
    kMIMEFormData = 26,
    kMIMEJson = 38,
    kMIMEOctetStream = 43,
    kMIMEFormUrlEncoded = 50,
    kMIMEBmp = 62, // an image subtype without a name
};

// The name of a type or subtype code; null for a code without a name.
const char* MIMEName(int32_t code);

// Writes "type/subtype" and a terminating zero when type length + subtype length + 2 is below
// capacity; returns type length + subtype length + 1 in either case, or 0 (writing nothing)
// when either code has no name.
size_t FormatMIMEType(int32_t type, int32_t subtype, char* buffer, size_t capacity);

// The type and subtype of a file extension (a leading "." skipped, at most 31 characters,
// compared exactly: "png" is known, "PNG" is not). Both outputs start at 0; true when found.
bool MIMETypeFromExtension(const char16_t* extension, int32_t& type, int32_t& subtype);
