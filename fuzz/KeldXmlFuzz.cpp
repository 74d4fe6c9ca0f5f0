// Fuzz target of the XML reader: the first line is a path, the rest the text. Every search,
// walk and content read stays inside the text (held in a block of exactly its size).
#include "AxlNetwork/KeldSDK/KeldXml.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), std::min<size_t>(size, 8192));
    std::string path;
    if (const size_t line = input.find('\n'); line != std::string::npos) {
        path = input.substr(0, line);
        input = input.substr(line + 1);
    }
    path = path.c_str();
    input = input.c_str();
    std::vector<char> text(input.begin(), input.end());
    text.push_back(0);
    const char* begin = text.data();
    const char* end = begin + text.size() - 1;
    auto inside = [&](const char* p) {
        if (p && (p < begin || p > end))
            std::abort();
    };
    for (const char* start = std::strchr(begin, '<'); start; start = std::strchr(start + 1, '<')) {
        const char* found = KeldXmlFind(start, path.c_str());
        inside(found);
        char out[64];
        const int length = KeldXmlContent(found, out, sizeof out, "d");
        // "&#0;" decodes to a zero byte, so the text may end early.
        if (length < 0 || length > 63 || std::strlen(out) > size_t(length))
            std::abort();
        KeldXmlContentInt(found, 0);
        KeldXmlContentAddr(found, 0);
        int ended = 0;
        inside(KeldXmlSkip(start, &ended));
        int steps = 0;
        for (const char* next = KeldXmlNext(start); next && steps < 64; next = KeldXmlNext(next), ++steps)
            inside(next);
        inside(KeldXmlNextSibling(start));
        if (start - begin > 64)
            break;
    }
    char c = 0;
    inside(KeldXmlEntity(begin, &c));
    return 0;
}
