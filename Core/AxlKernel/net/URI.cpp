/*
 * Stores an address as whole text and as nine separately settable parts. Changing one side leaves
 * the other as it was; only the parsed flag can mark the parts as out of date.
 */
#include "Core/AxlKernel/net/URI.h"

#include "Core/AxlKernel/text/NumberText.h"

#include <cstdio>

URI::URI(const char* text)
{
    SetText(text, false);
}

void URI::SetText(const char* text, bool resetParsed)
{
    mText = text ? text : "";
    if (resetParsed)
        mParsed = false;
}

void URI::SetPart(int index, const char* text)
{
    if (index >= 0 && index < kPartCount)
        mParts[index] = text ? text : "";
}

const std::string& URI::GetPart(int index) const
{
    static const std::string kEmpty;
    return (index >= 0 && index < kPartCount) ? mParts[index] : kEmpty;
}

void URI::SetPort(uint32_t port)
{
    mParts[kPartPort] = std::to_string(port);
}

uint32_t URI::GetPort() const
{
    // Reading in 64 bits lets 4294967296 be seen as too large and give 0.
    const uint64_t value = Zo::StdC::StrtoU64(mParts[kPartPort].c_str(), nullptr, 10);
    return value > 0xFFFFFFFFu ? 0 : uint32_t(value);
}
