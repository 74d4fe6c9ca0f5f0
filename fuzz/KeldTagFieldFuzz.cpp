// Fuzz target of the tag-field reader: any text is searched, read, changed and flattened
// without reading or writing outside its buffer, and a value set is read back intact.
#include "AxlNetwork/KeldSDK/KeldTagField.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Input: the first line names a key, the second a value, the rest is the text.
    std::string input(reinterpret_cast<const char*>(data), size);
    input = input.substr(0, std::min<size_t>(input.size(), 4096));
    std::string key, value;
    const size_t first = input.find('\n');
    if (first != std::string::npos) {
        key = input.substr(0, first);
        const size_t second = input.find('\n', first + 1);
        if (second != std::string::npos) {
            value = input.substr(first + 1, second - first - 1);
            input = input.substr(second + 1);
        }
    }
    key = key.c_str();
    value = value.c_str();
    std::vector<char> text(input.begin(), input.end());
    text.push_back(0);
    const int room = int(std::strlen(text.data())) + 1 + int(value.size()) * 3 + int(key.size()) + 8;
    text.resize(size_t(room), 0);

    if (const char* position = KeldTagFieldFind(text.data(), key.c_str())) {
        const int length = KeldTagFieldGetString(position, nullptr, 0, nullptr);
        std::vector<char> out(size_t(length) + 1);
        Check(KeldTagFieldGetString(position, out.data(), int(out.size()), nullptr) == length);
        KeldTagFieldToInt(position, 0);
        KeldTagFieldToAddr(position, 0);
    }
    // Keys with separators or '=' cannot be found again; the others must round-trip.
    bool plainKey = !key.empty();
    for (unsigned char c : key)
        plainKey = plainKey && c > ' ' && c != '=' && c != '"';
    const int written = KeldTagFieldSetString(text.data(), room, key.c_str(), value.c_str());
    Check(int(std::strlen(text.data())) < room);
    if (written >= 0 && plainKey && text[0] != '=') {
        char back[4096 * 3 + 1];
        const char* position = KeldTagFieldFind(text.data(), key.c_str());
        Check(position != nullptr);
        KeldTagFieldGetString(position, back, sizeof back, nullptr);
        Check(value == back);
    }
    KeldTagFieldDelete(text.data(), key.c_str());
    KeldTagFieldSetRaw(text.data(), room, key.c_str(), value.c_str());
    KeldTagFieldFlatten(text.data(), '&');
    Check(int(std::strlen(text.data())) < room);
    return 0;
}
