#include "sharing/vp6/VP6FormatData.h"

namespace vp6 {
namespace {

// Sources of the confirmed rows: the public description of the VP6 format this decoder is
// written from gives the first two AC update rows (token type 0, luma, bands 0 and 1) and the
// last one (token type 2, chroma, band 5), preset 0 of every context and preset 15 of
// context 0. The other AC update rows were measured through an outside VP6 decoder used as a
// black box (tools/vp6_probe, VP6AcUpdateMeasured.inc). The other presets are not measured:
// frames selecting them are refused.
struct MeasuredRow
{
    uint8_t mType, mPlane, mBand;
    uint8_t mValues[11];
};
const MeasuredRow kMeasured[] = {
#include "sharing/vp6/VP6AcUpdateMeasured.inc"
};

FormatData MakeDescribed()
{
    FormatData d;
    const uint8_t row0[11] = {227, 246, 230, 247, 244, 255, 255, 255, 255, 255, 255};
    const uint8_t row1[11] = {255, 255, 209, 231, 231, 249, 249, 253, 255, 255, 255};
    for (int n = 0; n < 11; ++n)
    {
        d.mAcUpdate[0][0][0][n] = row0[n];
        d.mAcUpdate[0][0][1][n] = row1[n];
        d.mAcUpdate[2][1][5][n] = 255;
    }
    d.mAcRowConfirmed[0][0][0] = true;
    d.mAcRowConfirmed[0][0][1] = true;
    d.mAcRowConfirmed[2][1][5] = true;

    const uint8_t preset0[3][10][2] = {
        {{9, 15}, {32, 25}, {7, 19}, {9, 21}, {1, 12}, {14, 12}, {3, 18}, {14, 23}, {3, 10}, {0, 4}},
        {{41, 22}, {1, 0}, {1, 31}, {0, 0}, {0, 0}, {0, 1}, {1, 7}, {0, 1}, {98, 25}, {4, 10}},
        {{2, 3}, {2, 3}, {0, 2}, {0, 2}, {0, 0}, {11, 4}, {1, 4}, {0, 2}, {3, 2}, {0, 4}}};
    const uint8_t preset15[10][2] = {{194, 16}, {0, 0}, {1, 1}, {1, 9}, {1, 3}, {0, 0}, {0, 1}, {0, 1}, {0, 0}, {0, 0}};
    for (int c = 0; c < 3; ++c)
        for (int m = 0; m < 10; ++m)
            for (int k = 0; k < 2; ++k)
                d.mPreset[0][c][m][k] = preset0[c][m][k];
    for (int m = 0; m < 10; ++m)
        for (int k = 0; k < 2; ++k)
            d.mPreset[15][0][m][k] = preset15[m][k];
    d.mPresetConfirmed[0][0] = d.mPresetConfirmed[0][1] = d.mPresetConfirmed[0][2] = true;
    d.mPresetConfirmed[15][0] = true;
    return d;
}

FormatData MakeDefault()
{
    FormatData d = MakeDescribed();
    for (const MeasuredRow& row : kMeasured)
    {
        for (int n = 0; n < 11; ++n)
            d.mAcUpdate[row.mType][row.mPlane][row.mBand][n] = row.mValues[n];
        d.mAcRowConfirmed[row.mType][row.mPlane][row.mBand] = true;
    }
    return d;
}

} // namespace

const FormatData& DescribedFormatData()
{
    static const FormatData data = MakeDescribed();
    return data;
}

bool FormatData::AcTableConfirmed() const
{
    for (int t = 0; t < 3; ++t)
        for (int p = 0; p < 2; ++p)
            for (int b = 0; b < 6; ++b)
                if (!mAcRowConfirmed[t][p][b])
                    return false;
    return true;
}

const FormatData& DefaultFormatData()
{
    static const FormatData data = MakeDefault();
    return data;
}

} // namespace vp6
