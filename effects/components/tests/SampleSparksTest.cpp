// The sample pack's streaked particles: a streak is drawn speed / stretch times its size (the
// quad's long axis grows by that factor once the speed passes the stretch), so the sample's
// sparks, at 4 to 6 units a second, stay short bright streaks of at most four sizes.
#include "effects/components/ParticlesDescription.h"
#include "effects/components/SampleCollection.h"
#include "effects/core/EffectCollection.h"

#include <gtest/gtest.h>

namespace Plexa
{
namespace
{

TEST(SampleSparks, StreaksStayWithinFourTimesTheirSize)
{
    auto* collection = new cEffectCollection();
    collection->AddRef();
    BuildSampleCollection(*collection);
    int streaked = 0;
    for (uint32_t i = 0; i < collection->DescriptionCount(ParticlesDescription::kComponentType); ++i) {
        const auto* d = static_cast<const ParticlesDescription*>(
            collection->GetDescription(int32_t(i), ParticlesDescription::kComponentType));
        if (!d || d->mStretch == 0.0f)
            continue;
        ++streaked;
        EXPECT_LE(d->mSpeed[1] / d->mStretch, 4.0f) << "description " << i;
        EXPECT_GE(d->mSpeed[0] / d->mStretch, 1.0f) << "description " << i << " streaks at all";
    }
    EXPECT_GT(streaked, 0);
    collection->Release();
}

} // namespace
} // namespace Plexa
