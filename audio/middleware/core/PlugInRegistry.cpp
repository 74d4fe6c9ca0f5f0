/*
 * Keeps the plug-in descriptors in a linked list searched by id, and fills it with the built-in
 * types. RegisterBuiltInPlugIns walks a fixed table, runs each row's set-up function and passes
 * the row's descriptor to Add, which links it at the head and numbers it. Link and number are
 * written into the descriptor itself, so it must stay alive while registered and can belong to one
 * registry at a time.
 */
#include "audio/middleware/core/PlugInRegistry.h"

#include "audio/middleware/core/Dac.h"
#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/UserMusicArbiter.h"
#include "audio/middleware/plugins/AiffWriter.h"
#include "audio/middleware/plugins/ButterworthFilter.h"
#include "audio/middleware/plugins/Delay.h"
#include "audio/middleware/plugins/Dynamics.h"
#include "audio/middleware/plugins/Fir64Filter.h"
#include "audio/middleware/plugins/Gain.h"
#include "audio/middleware/plugins/GainFader.h"
#include "audio/middleware/plugins/Iir2Filter.h"
#include "audio/middleware/plugins/MapChannels.h"
#include "audio/middleware/plugins/MatrixPanner.h"
#include "audio/middleware/plugins/Pan2D.h"
#include "audio/middleware/plugins/Pan2D1.h"
#include "audio/middleware/plugins/Pan3D.h"
#include "audio/middleware/plugins/Pause.h"
#include "audio/middleware/plugins/RawPuller2.h"
#include "audio/middleware/plugins/Rechannel.h"
#include "audio/middleware/plugins/Resample.h"
#include "audio/middleware/plugins/ReverbIR1.h"
#include "audio/middleware/plugins/ReverbModel1.h"
#include "audio/middleware/plugins/Route.h"
#include "audio/middleware/plugins/SampleCapture.h"
#include "audio/middleware/plugins/Send.h"
#include "audio/middleware/plugins/Sfx4Service.h"
#include "audio/middleware/plugins/PacketPlayer.h"
#include "audio/middleware/plugins/SinePlayer.h"
#include "audio/middleware/plugins/SndPlayer1.h"
#include "audio/middleware/plugins/SubMix.h"
#include "audio/middleware/plugins/TimeStretch.h"
#include "audio/middleware/plugins/VuMeter.h"

namespace tz::audio::core {

// Returns the descriptor that holds the id after the call: the argument when it was linked, the
// earlier one when the id was taken. A result that differs from a non-null argument therefore
// means the new descriptor was not registered.
PlugInDescriptor* PlugInRegistry::Add(PlugInDescriptor* descriptor)
{
    if (!descriptor)
        return nullptr;
    // This also catches the same descriptor added twice: relinking the head would point its mpNext
    // at itself, and Find would never end for an unknown id.
    if (PlugInDescriptor* existing = Find(descriptor->mId))
        return existing;
    descriptor->mpNext = mpHead;
    mpHead = descriptor;
    // Taken before the increment, so at a count of 4 the new type gets index 4 and the count
    // becomes 5. A duplicate has already returned and uses up no number.
    descriptor->mRegistrationIndex = uint16_t(mCount);
    ++mCount;
    return descriptor;
}

// Searches from newest to oldest. Add keeps ids unique, so the order affects the time taken and
// not the result.
PlugInDescriptor* PlugInRegistry::Find(uint32_t id) const
{
    for (PlugInDescriptor* d = mpHead; d; d = d->mpNext)
        if (d->mId == id)
            return d;
    return nullptr;
}

namespace {

// A row stands for one descriptor, not one class: Iir2Filter has six rows that share a set-up
// function and differ in the descriptor. Holding the accessor rather than a reference means
// building the table touches no descriptor.
struct BuiltInType
{
    void (*mSetUp)();
    PlugInDescriptor& (*mDescriptor)();
};

// In the order of the full type table; later types take their places in it.
const BuiltInType kBuiltInTypes[] = {
    {&plugins::AiffWriter::SetUpType, &plugins::AiffWriter::Descriptor},
    {&plugins::Fir64Filter::SetUpType, &plugins::Fir64Filter::BandPassDescriptor},
    {&plugins::Iir2Filter::SetUpType, &plugins::Iir2Filter::BandPassDescriptor},
    {&plugins::Dynamics::SetUpType, &plugins::Dynamics::CompressorDescriptor},
    {&Dac::SetUpType, &Dac::Descriptor},
    {&plugins::Delay::SetUpType, &plugins::Delay::Descriptor},
    {&plugins::Gain::SetUpType, &plugins::Gain::Descriptor},
    {&plugins::GainFader::SetUpType, &plugins::GainFader::Descriptor},
    {&plugins::ButterworthFilter::SetUpType, &plugins::ButterworthFilter::HighPassDescriptor},
    {&plugins::Fir64Filter::SetUpType, &plugins::Fir64Filter::HighPassDescriptor},
    {&plugins::Iir2Filter::SetUpType, &plugins::Iir2Filter::HighPassDescriptor},
    {&plugins::Iir2Filter::SetUpType, &plugins::Iir2Filter::HighShelfDescriptor},
    {&plugins::Dynamics::SetUpType, &plugins::Dynamics::LimiterDescriptor},
    {&plugins::ButterworthFilter::SetUpType, &plugins::ButterworthFilter::LowPassDescriptor},
    {&plugins::Fir64Filter::SetUpType, &plugins::Fir64Filter::LowPassDescriptor},
    {&plugins::Iir2Filter::SetUpType, &plugins::Iir2Filter::LowPassDescriptor},
    {&plugins::Iir2Filter::SetUpType, &plugins::Iir2Filter::LowShelfDescriptor},
    {&plugins::MapChannels::SetUpType, &plugins::MapChannels::Descriptor},
    {&plugins::MatrixPanner::SetUpType, &plugins::MatrixPanner::Descriptor},
    {&plugins::PacketPlayer::SetUpType, &plugins::PacketPlayer::Descriptor},
    {&plugins::Pan2D::SetUpType, &plugins::Pan2D::Descriptor},
    {&plugins::Pan2D1::SetUpType, &plugins::Pan2D1::Descriptor},
    {&plugins::Pan3D::SetUpType, &plugins::Pan3D::Descriptor},
    {&plugins::Pause::SetUpType, &plugins::Pause::Descriptor},
    {&plugins::Iir2Filter::SetUpType, &plugins::Iir2Filter::PeakingDescriptor},
    {&plugins::RawPuller2::SetUpType, &plugins::RawPuller2::Descriptor},
    {&plugins::Rechannel::SetUpType, &plugins::Rechannel::Descriptor},
    {&plugins::Resample::SetUpType, &plugins::Resample::Descriptor},
    {&plugins::ReverbIR1::SetUpType, &plugins::ReverbIR1::Descriptor},
    {&plugins::ReverbModel1::SetUpType, &plugins::ReverbModel1::Descriptor},
    {&plugins::Route::SetUpType, &plugins::Route::Descriptor},
    {&plugins::SampleCapture::SetUpType, &plugins::SampleCapture::Descriptor},
    {&plugins::Send::SetUpType, &plugins::Send::Descriptor},
    {&plugins::SinePlayer::SetUpType, &plugins::SinePlayer::Descriptor},
    {&plugins::Sfx4Service::SetUpType, &plugins::Sfx4Service::Descriptor},
    {&plugins::SndPlayer1::SetUpType, &plugins::SndPlayer1::Descriptor},
    {&plugins::SubMix::SetUpType, &plugins::SubMix::Descriptor},
    {&plugins::TimeStretch::SetUpType, &plugins::TimeStretch::Descriptor},
    {&UserMusicArbiter::SetUpType, &UserMusicArbiter::Descriptor},
    {&plugins::VuMeter::SetUpType, &plugins::VuMeter::Descriptor},
};

} // namespace

void RegisterBuiltInPlugIns(PlugInRegistry& registry)
{
    // Row order decides the registration indices, so a row inserted in the middle shifts the index
    // of the types after it.
    for (const BuiltInType& type : kBuiltInTypes) {
        // Set-up runs before the descriptor becomes visible to Find. It has to tolerate repeated
        // calls, since Iir2Filter::SetUpType runs six times in one walk of the table.
        type.mSetUp();
        registry.Add(&type.mDescriptor());
    }
}

} // namespace tz::audio::core
