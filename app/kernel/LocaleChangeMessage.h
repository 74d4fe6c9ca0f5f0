#pragma once
// The message posted after the locale changed (id 0x2800A7F), carrying the new locale code.

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>
#include <string>

constexpr uint32_t kMsgLocaleChanged = 0x2800A7Fu;

class cLocaleChangeMessage : public Zo::Messaging::MessageRC
{
public:
    explicit cLocaleChangeMessage(const char16_t* locale) : mLocale(locale ? locale : u"") {}
    const std::u16string& GetLocale() const { return mLocale; }

private:
    std::u16string mLocale;
};
