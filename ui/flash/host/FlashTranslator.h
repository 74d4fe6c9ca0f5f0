#pragma once
// The text translator of the Flash movies: a text "^<table>!<string id>" (each part a
// hexadecimal number or a name hashed as resource keys are) becomes the localized string of
// that table and id when the string exists; every other text stays as it is.

#include "compat/flashkit/KitTranslator.h"

class cFlashTranslator final : public FlashKit::ITranslator
{
public:
    bool Translate(const char16_t* text, std::u16string& result) override;
};
