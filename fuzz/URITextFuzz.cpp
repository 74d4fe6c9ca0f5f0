// Web addresses from the network (redirect targets, links in pages): parsing, rebuilding,
// resolving against a base, normalising paths and percent-decoding arbitrary texts must
// never read or write out of bounds. The input is split at its first zero byte into a
// reference and a base.
#include "AxlNetwork/AxlInternet/URIParser.h"

#include "Core/AxlKernel/net/URI.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    const std::string reference = input.substr(0, zero);
    const std::string base = zero == std::string::npos ? std::string("http://h/a/b") : input.substr(zero + 1);

    URI uri;
    uri.SetSetting(0, (size & 1) ? 0 : 1);
    URIParser::Parse(uri, reference.c_str());
    for (int i = 0; i < URI::kPartCount; ++i)
        URIParser::GetComponent(uri, i);
    URIParser::Rebuild(uri);
    URIParser::IsRelativeURL(base.c_str());

    URI resolved;
    URIParser::Resolve(resolved, reference.c_str(), base.c_str());
    URIParser::GetKind(resolved);

    std::string out;
    URIParser::NormalizePath(input, out);
    if (out.size() > input.size())
        std::abort(); // normalising only ever removes characters
    URIParser::URLDecode(input, out);
    if (out.size() > input.size())
        std::abort();
    URIParser::URLEncode(input, out, base.c_str());
    std::string path;
    URIParser::URLPathToFilePath(reference, path);
    URIParser::FilePathToURLPath(reference, path);
    return 0;
}
