/*
 * Turns numeric MIME codes into names and file extensions into pairs of codes. One switch holds
 * the names of types and subtypes alike, and the formatter joins two of its answers with a slash.
 * The extension table holds codes rather than text, so a caller goes from an extension to two
 * codes and from those to the written form. Nothing here keeps state between calls, and the names
 * are string literals that nobody has to free.
 */
#include "AxlNetwork/AxlInternet/MIMEType.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cstring>
#include <string>

// Codes 1 to 8 are top-level types and the higher ones subtypes, but nothing checks which kind the
// caller wants. The numbering has gaps, such as 37 and 62, so the result must be tested for null.
const char* MIMEName(int32_t code)
{
    switch (code) {
    case 1: return "text";
    case 2: return "multipart";
    case 3: return "message";
    case 4: return "application";
    case 5: return "image";
    case 6: return "audio";
    case 7: return "video";
    case 8: return "model";
    case 9: return "plain";
    case 10: return "richtext";
    case 11: return "tab-separated-values";
    case 12: return "html";
    case 13: return "sgml";
    case 14: return "uri-list";
    case 15: return "rfc822-headers";
    case 16: return "xml";
    case 17: return "rtf";
    case 18: return "css";
    case 19: return "javascript";
    case 20: return "mixed";
    case 21: return "alternative";
    case 22: return "digest";
    case 23: return "parallel";
    case 24: return "appledouble";
    case 25: return "header-set";
    case 26: return "form-data";
    case 27: return "related";
    case 28: return "signed";
    case 29: return "encrypted";
    case 30: return "byteranges";
    case 31: return "rfc822";
    case 32: return "partial";
    case 33: return "external-body";
    case 34: return "news";
    case 35: return "http";
    case 36: return "s-http";
    case 38: return "json";
    case 40: return "mathematica";
    case 41: return "vnd.ms-excel";
    case 42: return "vnd.ms-word";
    case 43: return "octet-stream";
    case 44: return "pdf";
    case 45: return "postscript";
    case 49: return "x-tar";
    case 50: return "x-www-form-urlencoded";
    case 51: return "x-www-local-exec";
    case 52: return "zip";
    case 53: return "jpeg";
    case 54: return "gif";
    case 55: return "tga";
    case 56: return "tiff";
    case 57: return "png";
    case 58: return "rgb";
    case 63: return "basic";
    case 65: return "x-wav";
    case 67: return "x-mpeg";
    case 68: return "x-quicktime";
    case 69: return "x-msvideo";
    default: return nullptr;
    }
}

size_t FormatMIMEType(int32_t type, int32_t subtype, char* buffer, size_t capacity)
{
    const char* typeName = MIMEName(type);
    const char* subtypeName = MIMEName(subtype);
    if (!typeName || !subtypeName)
        return 0;
    const size_t typeLength = std::strlen(typeName);
    const size_t subtypeLength = std::strlen(subtypeName);
    // For "text/html" both lengths are 4: the result is 9, and the text is written from a capacity
    // of 11 upwards. A null buffer just yields the length.
    if (buffer && typeLength + subtypeLength + 2 < capacity) {
        std::memcpy(buffer, typeName, typeLength);
        buffer[typeLength] = '/';
        // The extra byte copies the terminating zero along with the subtype.
        std::memcpy(buffer + typeLength + 1, subtypeName, subtypeLength + 1);
    }
    return typeLength + subtypeLength + 1;
}

namespace {

struct ExtensionRow
{
    const char16_t* mExtension;
    int32_t mType;
    int32_t mSubtype;
};

// Extensions stand in lower case without a dot. The png row (5, 57) reads "image/png"; the bmp row
// is found too, but its subtype 62 has no name, so FormatMIMEType answers 0 for it.
const ExtensionRow kExtensions[] = {
    {u"txt", 1, 9},   {u"html", 1, 12}, {u"xml", 1, 16},  {u"css", 1, 18},  {u"js", 1, 19},
    {u"json", 4, 38}, {u"jpg", 5, 53},  {u"jpeg", 5, 53}, {u"gif", 5, 54},  {u"tga", 5, 55},
    {u"tiff", 5, 56}, {u"png", 5, 57},  {u"bmp", 5, 62},
};

} // namespace

bool MIMETypeFromExtension(const char16_t* extension, int32_t& type, int32_t& subtype)
{
    type = 0;
    subtype = 0;
    if (!extension)
        return false;
    // Just one dot is skipped: "..png" keeps its second dot and is not found.
    if (*extension == u'.')
        ++extension;
    // A longer extension is cut to 31 characters, which cannot cause a false match because the
    // longest row has 4.
    std::u16string used;
    for (; *extension && used.size() < 31; ++extension)
        used.push_back(*extension);
    const uint32_t hash = Zo::StdC::FNV1HashString16(used.c_str());
    for (const ExtensionRow& row : kExtensions) {
        // The hash picks the row; the text itself confirms it, so no colliding name slips in.
        if (Zo::StdC::FNV1HashString16(row.mExtension) == hash && used == row.mExtension) {
            type = row.mType;
            subtype = row.mSubtype;
            return true;
        }
    }
    return false;
}
