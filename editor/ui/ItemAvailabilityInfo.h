#pragma once
// cItemAvailabilityInfo: why an item cannot be used, as the budget's item check fills it and
// the palette and its rollovers show it: a title, a description, a colour (kNoColour until
// set), an image id (0: none) and whether the currency character stands in the reason line in
// place of the image.

#include "app/kernel/LocalizedAssetString.h"

#include <cstdint>

struct cItemAvailabilityInfo
{
    static constexpr uint32_t kNoColour = 0xFFFF0000u;

    cLocalizedAssetString mTitle;
    cLocalizedAssetString mDescription;
    uint32_t mColour = kNoColour;
    uint32_t mImageId = 0;
    uint8_t mShowCurrency = 0;
    // The (table, string) ids behind the two texts, as last set (0 until then).
    uint32_t mTitleIds[2] = {0, 0};
    uint32_t mDescriptionIds[2] = {0, 0};

    void SetTexts(uint32_t table, uint32_t title, uint32_t description)
    {
        mTitle.Set(table, title);
        mDescription.Set(table, description);
        mTitleIds[0] = mDescriptionIds[0] = table;
        mTitleIds[1] = title;
        mDescriptionIds[1] = description;
    }
};
