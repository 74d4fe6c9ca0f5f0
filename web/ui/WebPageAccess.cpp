/*
 * Decides which addresses count as the web service's own. IsRegisteredWebAddress compares an
 * address's lower-cased host and port with the registered hosts, and IsTrustedPageAddress asks it
 * first, then falls back to the resource scheme.
 */
#include "web/ui/WebPageAccess.h"

#include "app/kernel/assets/WebAddressRegistry.h"
#include "web/api/WebAddresses.h"
#include "web/webkit/WebKitHost.h"

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextEncoding.h"

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && Zo::StdC::Strnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

} // namespace

bool IsRegisteredWebAddress(const std::string& url)
{
    const std::string scheme = "https://";
    if (!StartsWithNoCase(url, scheme))
        return false;
    const size_t end = url.find_first_of("/?#\\", scheme.size());
    std::string authority = Zo::StdC::ToLowerAscii(url.substr(scheme.size(), end == std::string::npos ? std::string::npos : end - scheme.size()));
    if (authority.empty() || authority.find('@') != std::string::npos)
        return false;
    // The default port is dropped on both sides, so "host:443" equals "host"; another port must
    // match the registered text exactly.
    if (authority.size() > 4 && authority.compare(authority.size() - 4, 4, ":443") == 0)
        authority.resize(authority.size() - 4);
    for (uint32_t id : {kWebApiHost, kWebPageHost})
    {
        std::string host = Zo::StdC::ToLowerAscii(GetWebHost(id));
        if (host.size() > 4 && host.compare(host.size() - 4, 4, ":443") == 0)
            host.resize(host.size() - 4);
        if (!host.empty() && host == authority)
            return true;
    }
    return false;
}

bool IsTrustedPageAddress(const std::string& url)
{
    if (IsRegisteredWebAddress(url))
        return true;
    const std::u16string& scheme = GetWebResourceScheme();
    if (scheme.empty())
        return false;
    // The added colon makes the whole scheme match, not just the start of a longer one.
    return StartsWithNoCase(url, ConvertToString8FromString16(scheme) + ":");
}
