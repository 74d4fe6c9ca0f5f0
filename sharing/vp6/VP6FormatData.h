#pragma once
// The two VP6 format tables this decoder holds only partly, as data with a mark for every
// row that is confirmed: the AC update probabilities ([token type][plane type][band][node],
// read by every frame) and the macroblock-type presets ([preset][context][mode][count], read
// by an inter frame that selects a preset). A frame that needs a row that is not confirmed is
// refused as undecodable (counted, logged once per decoder); it is never decoded with guessed
// values. VP6FormatData.cpp gives where each confirmed number comes from.

#include <cstdint>

struct VP6Decoder;

namespace vp6 {

struct FormatData
{
    uint8_t mAcUpdate[3][2][6][11] = {};
    bool mAcRowConfirmed[3][2][6] = {};
    uint8_t mPreset[16][3][10][2] = {};
    bool mPresetConfirmed[16][3] = {};

    bool AcTableConfirmed() const;
};

// The checked-in table.
const FormatData& DefaultFormatData();
// Only the rows the format's description gives (what the measuring probe starts from).
const FormatData& DescribedFormatData();

} // namespace vp6

// Gives one decoder another table (null: the checked-in one). The table must outlive the
// decoder. The test encoder and the measuring probe use it; the program never does.
void VP6_UseFormatData(VP6Decoder* decoder, const vp6::FormatData* data);
