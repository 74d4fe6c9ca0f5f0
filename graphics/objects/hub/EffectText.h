#pragma once
// cEffectText: the holder of an effect's label text, handed to an effect as its object
// parameter 8 (the text component reads it through IEffectText). Reference-counted; the count
// starts at 0. mText is UTF-8; the labels take its 16-bit form.

#include "graphics/objects/IEffectText.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <string>

class cEffectText final : public Zo::tCounted<GameComponents::IEffectText, int32_t>
{
public:
    std::string mText;

    const char16_t* GetText() override;

private:
    ~cEffectText() override = default;
    std::u16string mShown;
};
