#include "audio/middleware/sfx4/ProcessorFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tz::audio::sfx4 {

namespace {

uint32_t Detect()
{
    uint32_t features = kFeatureBase;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0 || a == 0)
        return features;
    if (__get_cpuid(1, &a, &b, &c, &d) && (d & (1u << 25)))
        features |= kFeatureSse;
    // The old vendor extension (bit 31 of the extended feature word) selects nothing here:
    // its bit is never set on this platform.
#endif
    return features;
}

} // namespace

uint32_t ProcessorFeatures()
{
    static const uint32_t features = Detect();
    return features;
}

} // namespace tz::audio::sfx4
