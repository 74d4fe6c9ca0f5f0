/*
 * Converts IPv4 addresses between dotted text and four bytes, most significant first, with the
 * host-order variant going through the byte version.
 */
#include "AxlNetwork/KeldSDK/KeldInet.h"

#include <cstdio>

int KeldInetAddr(uint8_t address[4], const char* text)
{
    uint8_t fields[4] = {};
    for (int f = 0; f < 4; ++f) {
        // Fields wrap at 256, so "256" reads as 0, and an empty field counts as 0. Null text fails
        // at the first '.' test.
        while (text && *text >= '0' && *text <= '9')
            fields[f] = uint8_t(fields[f] * 10 + (*text++ - '0'));
        if (f < 3) {
            if (!text || *text != '.') {
                address[0] = address[1] = address[2] = address[3] = 0;
                return -1;
            }
            ++text;
        }
    }
    for (int f = 0; f < 4; ++f)
        address[f] = fields[f];
    return 0;
}

char* KeldInetText(const uint8_t address[4], char* buffer, int length)
{
    if (!buffer || length <= 0)
        return nullptr;
    if (length < 16) {
        buffer[0] = 0;
        return nullptr;
    }
    std::snprintf(buffer, size_t(length), "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
    return buffer;
}

char* KeldInetTextU32(uint32_t address, char* buffer, int length)
{
    const uint8_t bytes[4] = {uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8),
                              uint8_t(address)};
    return KeldInetText(bytes, buffer, length);
}
