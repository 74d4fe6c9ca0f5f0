#pragma once
// One cookie the content-sharing client's servers set: kept in memory only, for the client's
// life (no expiry by time).

#include <cstdint>
#include <string>

struct SessionCookie
{
    std::string mName;
    std::string mValue;
    std::string mDomain;
    bool mDomainFromRequest = true; // false when a Domain attribute set it
    bool mKeep = true;              // false when Max-Age starts with "0"
    std::string mPath;
    bool mPathFromRequest = true; // false when a Path attribute set it
    uint16_t mVersion = 0;        // 1 when Version is exactly "1"
};
