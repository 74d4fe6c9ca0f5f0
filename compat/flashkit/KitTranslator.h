#pragma once
// The kit's translator state: the kit asks it for the text of every text field it shows.

#include <string>

namespace FlashKit {

class ITranslator
{
public:
    // True with the text to show in result; false leaves the text as it stands.
    virtual bool Translate(const char16_t* text, std::u16string& result) = 0;

protected:
    ~ITranslator() = default;
};

} // namespace FlashKit
