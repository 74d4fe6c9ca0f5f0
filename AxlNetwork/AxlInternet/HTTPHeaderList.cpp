/*
 * Keeps headers in a vector and searches it from the front; calls that take a code first turn it
 * into its name and then use the name form, so both match the same entries.
 */
#include "AxlNetwork/AxlInternet/HTTPHeaderList.h"

#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"

#include "Core/AxlKernel/text/CString.h"

#include <cstring>

namespace {

// A code's header name, or null for a code without one.
const char* CodeName(int32_t code)
{
    const char* name = HTTPHeaderName(code);
    // The lookup answers a code without a name with the text "Unknown", which must not be searched
    // for or added as a header name.
    return std::strcmp(name, "Unknown") == 0 ? nullptr : name;
}

} // namespace

size_t HTTPHeaderList::Locate(const char* name, uint32_t index) const
{
    if (!name || !*name)
        return mHeaders.size();
    // The count drops only on a name match, as && skips the decrement otherwise: index 1 passes
    // over the first match and returns the second.
    for (size_t i = 0; i < mHeaders.size(); ++i)
        if (Zo::StdC::Stricmp(mHeaders[i].mName.c_str(), name) == 0 && index-- == 0)
            return i;
    return mHeaders.size();
}

bool HTTPHeaderList::Find(const char* name, std::string& value, uint32_t index) const
{
    const size_t at = Locate(name, index);
    if (at == mHeaders.size())
        return false;
    value = mHeaders[at].mValue;
    return true;
}

bool HTTPHeaderList::Find(int32_t code, std::string& value, uint32_t index) const
{
    const char* name = CodeName(code);
    return name && Find(name, value, index);
}

bool HTTPHeaderList::Add(const char* name, const char* value)
{
    if (!name || !*name)
        return false;
    mHeaders.push_back(HTTPHeader{name, value ? value : ""});
    return true;
}

bool HTTPHeaderList::Add(int32_t code, const char* value)
{
    const char* name = CodeName(code);
    return name && Add(name, value);
}

bool HTTPHeaderList::Remove(const char* name, uint32_t index)
{
    const size_t at = Locate(name, index);
    if (at == mHeaders.size())
        return false;
    mHeaders.erase(mHeaders.begin() + ptrdiff_t(at));
    return true;
}

bool HTTPHeaderList::Remove(int32_t code, uint32_t index)
{
    const char* name = CodeName(code);
    return name && Remove(name, index);
}
