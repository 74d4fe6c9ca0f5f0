#pragma once
// The program's sample effect collection (group 0xEA5118B1): effects under the names the game
// graphics hub plays, with a light, a material and one description of each type the effects
// system reads. The build writes it into Effects/Sample.package of the data folder.

#include <cstdint>

namespace Plexa
{

class cEffectCollection;

// "sample" lower-cased, FNV-1.
uint32_t SampleCollectionInstance();
// Fills an empty collection.
void BuildSampleCollection(cEffectCollection& collection);

} // namespace Plexa
