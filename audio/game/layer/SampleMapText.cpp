/*
 * Turns the text of a sample map into SampleZone entries. LoadSampleMap sets the key, then has
 * ReadAudioRecord hand the record's stream to ReadSampleMapText, which appends a zone for each
 * data line and asks the audio system for the map's kind.
 */
#include "audio/game/layer/SampleMapText.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/AudioTextLines.h"
#include "audio/game/layer/SampleResource.h"

#include <cstdio>

namespace Audio
{

bool ReadSampleMapText(Zo::IO::IStream* stream, SampleMap* map, AudioSystem* system)
{
    if (!stream || !map || !system || !ReadAudioTextVersion(stream))
        return false;
    char line[kAudioTextLineLength + 1];
    while (ReadAudioTextLine(stream, line) && line[0] != '\0')
    {
        if (line[0] == '#')
            continue;
        // Zeroed first, because sscanf leaves the targets of missing or unreadable numbers
        // untouched.
        float f[6] = {};
        unsigned int x[6] = {};
        std::sscanf(line, "%f %f %f %f %f %f %x %x %x %x %x %x", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &x[0],
                    &x[1], &x[2], &x[3], &x[4], &x[5]);
        SampleZone zone{};
        for (int i = 0; i < 5; ++i)
            zone.mSettings[i] = f[i];
        zone.mRootNote = f[5];
        zone.mLowNote = uint8_t(x[0]);
        // For 0x7F24 the low byte gives note 36 and the next byte gives 127.
        zone.mHighNote = uint8_t(x[0] >> 8);
        zone.mLowVelocity = uint8_t(x[1]);
        zone.mHighVelocity = uint8_t(x[1] >> 8);
        zone.mSample = x[2];
        zone.mExtra[0] = x[3];
        zone.mExtra[1] = x[4];
        zone.mExtra[2] = x[5];
        map->mZones.push_back(zone);
        // While the kind is still -1, each further zone's sample is tried.
        if (map->mKind == -1 &&
            system->FindPackageOfResource({zone.mSample, kSampleDataType, kAudioResourceGroup}) != nullptr)
            map->mKind = system->GetSampleKind(zone.mSample);
    }
    return true;
}

bool LoadSampleMap(const Zo::ResourceKey& key, SampleMap& map, AudioSystem* system)
{
    map.mKey = key;
    struct Context
    {
        SampleMap* mMap;
        AudioSystem* mSystem;
    } context{&map, system};
    // The lambda captures nothing, so the map and the system reach it through the context pointer.
    return ReadAudioRecord(
        key,
        [](void* c, Zo::IO::IStream* stream) {
            auto* context = static_cast<Context*>(c);
            return ReadSampleMapText(stream, context->mMap, context->mSystem);
        },
        &context);
}

} // namespace Audio
