/*
 * Keeps two tables sorted by id, one of checked host names and one of complete page addresses.
 * SetWebHost validates and normalizes a host, and AddWebPageURL joins a stored host with a path,
 * so the host must be set first. The address is built at that moment: changing a host later leaves
 * the addresses made from it as they were.
 */
#include "app/kernel/assets/WebAddressRegistry.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"

#include <algorithm>
#include <vector>

namespace {

struct Entry
{
    uint32_t mId;
    std::string mText;
};

// Sorted by id ("OV_Editor").
std::vector<Entry> gHosts;
std::vector<Entry> gAddresses;

// The pointer leads into the vector, so it holds only until the table is next changed.
const Entry* Find(const std::vector<Entry>& table, uint32_t id)
{
    const auto it = std::lower_bound(table.begin(), table.end(), id,
                                     [](const Entry& entry, uint32_t wanted) { return entry.mId < wanted; });
    return it != table.end() && it->mId == id ? &*it : nullptr;
}

// An id that is already present has its text replaced, which keeps ids unique and the binary
// search valid.
void Store(std::vector<Entry>& table, uint32_t id, std::string text)
{
    const auto it = std::lower_bound(table.begin(), table.end(), id,
                                     [](const Entry& entry, uint32_t wanted) { return entry.mId < wanted; });
    if (it != table.end() && it->mId == id)
        it->mText = std::move(text);
    else
        table.insert(it, Entry{id, std::move(text)});
}

bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

// Nothing is stored until all checks have passed, so a rejected text leaves an earlier host in
// place.
bool SetWebHost(uint32_t id, const char* text)
{
    if (text == nullptr)
        return false;
    std::string host(text);
    std::string port;
    // Splits at the first colon, so a second one lands in the port and fails the digit test.
    const size_t colon = host.find(':');
    if (colon != std::string::npos) {
        port = host.substr(colon + 1);
        host.resize(colon);
    }
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    if (host.empty())
        return false;
    for (char c : host)
        if (!IsLetterOrDigit(c) && c != '-' && c != '.')
            return false;
    // An empty port counts as none; otherwise 1 to 65535, digits only.
    if (!port.empty()) {
        // Five digits at most keep the number below 100000, so it cannot overflow.
        if (port.size() > 5)
            return false;
        uint32_t number = 0;
        for (char c : port) {
            if (c < '0' || c > '9')
                return false;
            number = number * 10 + uint32_t(c - '0');
        }
        if (number < 1 || number > 65535)
            return false;
        // Written from the number, which drops leading zeros: "00080" becomes ":80".
        host += ':' + std::to_string(number);
    }
    Store(gHosts, id, std::move(host));
    return true;
}

// The default is used when the property is missing and also when SetWebHost rejects its text.
bool SetWebHostFromProperty(uint32_t id, const char* defaultHost)
{
    std::string text;
    if (cPropertyList::GetString8(gAppServiceTable.mAppPropertyList, id, text) && SetWebHost(id, text.c_str()))
        return true;
    return SetWebHost(id, defaultHost);
}

bool AddWebPageURL(uint32_t pageId, uint32_t hostId, const char* path)
{
    const Entry* host = Find(gHosts, hostId);
    if (host == nullptr || path == nullptr || path[0] != '/')
        return false;
    Store(gAddresses, pageId, "https://" + host->mText + path);
    return true;
}

bool GetWebURL(uint32_t id, std::string& out)
{
    const Entry* entry = Find(gAddresses, id);
    if (entry == nullptr)
        return false;
    out = entry->mText;
    return true;
}

bool GetWebURLWide(uint32_t id, std::u16string& out)
{
    const Entry* entry = Find(gAddresses, id);
    if (entry == nullptr)
        return false;
    // "%hs": each byte widened as it is.
    out.assign(entry->mText.begin(), entry->mText.end());
    // Where char is signed, a byte such as 0xE9 was widened to 0xFFE9; keeping the low byte gives
    // 0x00E9.
    for (char16_t& c : out)
        c = char16_t(uint8_t(c));
    return true;
}

// Compares the whole stored text, port included, ignoring the case of ASCII letters: a host stored
// with ":8080" does not match the bare name.
bool IsRegisteredWebHost(const std::string& host)
{
    if (host.empty())
        return false;
    for (const Entry& entry : gHosts)
        if (entry.mText.size() == host.size() &&
            std::equal(host.begin(), host.end(), entry.mText.begin(), [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? char(a + 32) : a) == (b >= 'A' && b <= 'Z' ? char(b + 32) : b);
            }))
            return true;
    return false;
}

// An unknown id gives an empty string, which no stored host can be.
std::string GetWebHost(uint32_t id)
{
    const Entry* entry = Find(gHosts, id);
    return entry != nullptr ? entry->mText : std::string();
}

void ClearWebAddresses()
{
    gHosts.clear();
    gAddresses.clear();
}
