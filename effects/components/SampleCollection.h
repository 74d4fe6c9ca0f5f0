#pragma once
// The program's sample effect collection (group 0xEA5118B1): effects under the names the game
// graphics hub plays, with a light, a material and one description of each type the effects
// system reads. The build writes it into Effects/Sample.package of the data folder.

#include <cstdint>
#include <vector>

namespace Plexa
{

class cEffectCollection;

// "sample" lower-cased, FNV-1.
uint32_t SampleCollectionInstance();
// Fills an empty collection.
void BuildSampleCollection(cEffectCollection& collection);

// The image of the sample height map ("sample_heights", group 0): 16 x 16 bytes, cell (x, y)
// holding 8 x + 4 y, a slope rising to 180 towards the far corner. The build stores it as
// 8-bit image data beside the collection.
struct SampleImage
{
    uint32_t mInstance = 0;
    uint32_t mGroup = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    std::vector<uint8_t> mPixels;
};
SampleImage SampleHeightImage();

} // namespace Plexa
