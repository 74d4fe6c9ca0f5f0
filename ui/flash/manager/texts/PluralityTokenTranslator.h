#pragma once
// cPluralityTokenTranslator: the UI's tokens for singular and plural choices, values of tuning
// property files and line breaks.
//   "^p<key>^<one>^<other>": <key> is translated (by this translator, else by the program's
//     detokenizer); "1" gives <one>, any other value <other>; false when the key is unknown or
//     the token does not have exactly those three parts;
//   "prop_file:<instance>!<group>" (hexadecimal): loads that property list as the tuning list
//     for the following tokens; true when it loaded; outputs nothing;
//   "tuning_float:<id>", "tuning_int:<id>" (hexadecimal): the tuning list's float or integer
//     property; false without a list or a property of that type;
//   "br": a line feed. Anything else is left to the next translator.

#include "ui/flash/manager/texts/CountedTokenTranslator.h"

class cPropertyList;

class cPluralityTokenTranslator final : public cCountedTokenTranslator
{
public:
    static constexpr const char* kAllocationTag = "OV_OrvelTarn/cPluralityTokenTranslator";

    // One reference, the caller's; null when it could not be allocated.
    static cPluralityTokenTranslator* Create();

    bool Translate(const std::u16string& token, std::u16string& out) override;
    const cPropertyList* GetTuning() const { return mTuning; }

private:
    cPluralityTokenTranslator() = default;
    ~cPluralityTokenTranslator() override;
    bool TranslatePlural(const std::u16string& token, std::u16string& out);
    bool LoadTuning(const std::u16string& arguments);

    cPropertyList* mTuning = nullptr;
};
