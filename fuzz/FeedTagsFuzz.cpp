// The tag identifier and feed time parsers on arbitrary text. The first byte picks the reading;
// the rest is the text (8-bit for tags, pairs of bytes as 16-bit characters for times).

#include "sharing/feeds/ContentTagId.h"
#include "sharing/feeds/FeedTimestamp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)ParseAssetTagId(text.c_str());
    if (ClassifyFeedTagId(text.c_str()) > 10) {
        std::abort();
    }
    std::u16string wide;
    if (data[0] & 1) {
        for (size_t i = 1; i + 1 < size; i += 2) {
            wide.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        }
    } else {
        for (char c : text) {
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        }
    }
    DateTime out;
    (void)ParseFeedTimestamp(wide.c_str(), out);
    return 0;
}
