/*
 * Provides a source that plays a scripted table and a processor that records what happens to it,
 * both logging to one shared list. For the source, a pull stores the wanted frame count, and the
 * next process call uses it to decide how much to produce.
 */
#include "audio/middleware/tests/support/TestPlugIns.h"

#include "audio/middleware/core/BlockRenderer.h"

#include <algorithm>
#include <cstring>

namespace tz::audio::test {

using namespace tz::audio::core;

// Built on first use, so the order in which files initialise their statics does not matter.
// Entries stay until a test clears them.
std::vector<std::string>& PlugInLog()
{
    static std::vector<std::string> log;
    return log;
}

namespace {

const ChannelConfiguration kSourceChannels[] = {{0, kChannelsAny}, {kChannelsEnd, kChannelsEnd}};
const ChannelConfiguration kRecorderChannels[] = {{kChannelsAny, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};

uint32_t SourceSize(const VoiceCreationRecord&) { return sizeof(ScriptedSource); }
uint32_t RecorderSize(const VoiceCreationRecord&) { return sizeof(Recorder); }

int32_t SourcePull(PlugIn* instance, BlockRenderer& renderer, bool, int32_t wanted)
{
    static_cast<ScriptedSource*>(instance)->mWanted.push_back(wanted);
    static_cast<ScriptedSource*>(instance)->mRateScales.push_back(renderer.GetRateScale());
    return wanted;
}

int32_t SourceProcess(PlugIn* instance, BlockRenderer& renderer, bool)
{
    auto& s = *static_cast<ScriptedSource*>(instance);
    // Counted before the no-data check, so noDataCalls holds zero-based call numbers and a skipped
    // call still uses one up.
    const uint32_t call = s.mCalls++;
    PlugInLog().push_back(s.mParams.tag + ".process");
    if (s.mParams.noDataCalls.count(call))
        return 0;
    const ScriptedSourceParams& p = s.mParams;
    // A looping table has no end of its own, but endFrame still limits it when it is not negative.
    int64_t available = p.loop ? INT64_MAX : int64_t(p.tableFrames) - s.mPosition;
    if (p.endFrame >= 0)
        available = std::min<int64_t>(available, p.endFrame - s.mPosition);
    const int32_t wanted = s.mWanted.empty() ? 256 : s.mWanted.back();
    // The smallest limit wins: at frame 900 of 1000 without looping, a request for 256 yields at
    // most 100. With no pull recorded, 256 is assumed.
    const int32_t n = int32_t(std::min<int64_t>({available, int64_t(wanted), int64_t(p.maxRun)}));
    if (n <= 0)
        return 0;
    for (uint32_t c = 0; c < p.channels; ++c) {
        float* out = renderer.Current().Channel(c);
        // The table is interleaved by channel, and the modulo wraps a loop: in a table of 1000,
        // position 998 plus i = 5 reads frame 3.
        for (int32_t i = 0; i < n; ++i)
            out[i] = p.table[size_t((s.mPosition + i) % p.tableFrames) * p.channels + c];
    }
    s.mPosition += n;
    renderer.SetProduced(n, p.channels, p.sampleRate);
    return 1;
}

int32_t RecorderProcess(PlugIn* instance, BlockRenderer&, bool)
{
    auto& r = *static_cast<Recorder*>(instance);
    ++r.mProcessCalls;
    PlugInLog().push_back(r.mParams.tag + ".process");
    return 1;
}

} // namespace

bool ScriptedSource::Init(const void* parameters)
{
    if (parameters)
        mParams = *static_cast<const ScriptedSourceParams*>(parameters);
    PlugInLog().push_back(mParams.tag + ".init");
    // SourceProcess reads the table and takes a modulo by tableFrames, so a null table or a count
    // of 0 is refused here.
    return mParams.table && mParams.tableFrames > 0;
}

void ScriptedSource::Release() { PlugInLog().push_back(mParams.tag + ".release"); }

ScriptedSource::~ScriptedSource() { PlugInLog().push_back(mParams.tag + ".destroy"); }

PlugInDescriptor& ScriptedSource::Descriptor()
{
    static PlugInDescriptor descriptor = {"ScriptedSource", &SourceSize, &CreatePlugIn<ScriptedSource>, &SourcePull,
                                          &SourceProcess,   kSourceChannels, nullptr, nullptr, nullptr, nullptr,
                                          FourCC("TSr0"),   kPlugInSource, 0, 0, 0, {0, 0}, 0, 0};
    return descriptor;
}

bool Recorder::Init(const void* parameters)
{
    if (parameters)
        mParams = *static_cast<const RecorderParams*>(parameters);
    // Attribute writes through the base pointer land in mSlots, where tests read them.
    mpAttributes = mSlots;
    PlugInLog().push_back(mParams.tag + ".init");
    // Runs inside Init, so the decay already counts in the voice when Create returns.
    if (mParams.decayFrames > 0.0f)
        SetDecay(mParams.decayFrames);
    return !mParams.failInit;
}

void Recorder::Release() { PlugInLog().push_back(mParams.tag + ".release"); }

Recorder::~Recorder() { PlugInLog().push_back(mParams.tag + ".destroy"); }

PlugInDescriptor& Recorder::Descriptor()
{
    static PlugInDescriptor descriptor = {"Recorder",       &RecorderSize, &CreatePlugIn<Recorder>, nullptr,
                                          &RecorderProcess, kRecorderChannels, nullptr, nullptr, nullptr, nullptr,
                                          FourCC("TRc0"),   kPlugInProcessor, 0, 2, 0, {0, 0}, 0, 0};
    return descriptor;
}

} // namespace tz::audio::test
