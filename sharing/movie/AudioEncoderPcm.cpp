#include "sharing/movie/AudioEncoderPcm.h"

namespace Movie {

int32_t AudioEncoderPcm::Encode(const AudioSamples& samples)
{
    if (samples.mFormat != kSampleSigned16 || samples.mSampleRate != mSampleRate || samples.mChannels != mChannels)
        return ReportError(kWrongSamples);
    const uint64_t size = uint64_t(GetBitsPerSample()) * samples.mFrames * samples.mChannels / 8;
    if (!mOutput)
        return 0;
    return mOutput(static_cast<const uint8_t*>(samples.mpSamples), uint32_t(size), mpOutputUser);
}

} // namespace Movie
