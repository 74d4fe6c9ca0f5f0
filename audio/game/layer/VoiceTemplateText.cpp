/*
 * Turns the text of a voice template into plug-in and parameter entries, with names kept as hashes
 * made by the audio system. LoadVoiceTemplate finds the record and runs ReadVoiceTemplateText on
 * its stream through a callback; the reader also works on a stream given directly. Entries are
 * appended, so a template that already has some keeps them.
 */
#include "audio/game/layer/VoiceTemplateText.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/AudioTextLines.h"


#include <cstdlib>
#include <cstring>
#include <string>

namespace Audio
{

namespace
{

constexpr uint32_t kSendTypeCode = 0x53656E30; // "Sen0"

// Reads "name=INSTANCE:index[,default]"; false when a part is missing.
bool ReadParameterLine(const char* line, AudioSystem& system, VoiceTemplate::Parameter& out)
{
    // For "volume=Vol0:0,0.5" the name is "volume", the instance "Vol0", the index 0 and the
    // default 0.5. The output is written once all required parts are found, so a line that fails
    // leaves it untouched.
    const char* equals = std::strchr(line, '=');
    if (!equals)
        return false;
    const char* colon = std::strchr(equals + 1, ':');
    if (!colon)
        return false;
    char* end = nullptr;
    const long index = std::strtol(colon + 1, &end, 10);
    // strtol leaves its end pointer at the start when there are no digits, so "volume=Vol0:" and
    // "volume=Vol0:x" are refused.
    if (end == colon + 1)
        return false;
    const std::string name(line, equals);
    const std::string instance(equals + 1, colon);
    out.mNameId = system.HashName(name.c_str());
    out.mIndex = int32_t(index);
    out.mInstanceId = system.HashName(instance.c_str());
    out.mTypeCode = PluginTypeCode(instance.data(), instance.size());
    out.mDefault = 0.0f;
    out.mFlags = 0;
    // The flag tells a written default of 0 from no default, since mDefault is 0 in both cases.
    if (*end == ',')
    {
        out.mDefault = std::strtof(end + 1, nullptr);
        out.mFlags = VoiceTemplate::Parameter::kHasDefault;
    }
    return true;
}

} // namespace

uint32_t PluginTypeCode(const char* name, size_t length)
{
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i)
        code = (code << 8) | (i < length ? uint8_t(name[i]) : 0u);
    return code;
}

bool ReadVoiceTemplateText(Zo::IO::IStream* stream, VoiceTemplate* voiceTemplate, AudioSystem* system)
{
    if (!stream || !voiceTemplate || !system || !ReadAudioTextVersion(stream))
        return false;
    char line[kAudioTextLineLength + 1];
    if (!ReadAudioTextLine(stream, line))
        return false;
    for (const char* cursor = line; *cursor;)
    {
        const char* space = std::strchr(cursor, ' ');
        const size_t length = space ? size_t(space - cursor) : std::strlen(cursor);
        // Two spaces in a row give an empty piece, which is passed over; the cursor still moves on
        // by one space, so the loop ends.
        if (length > 0)
        {
            const std::string name(cursor, length);
            VoiceTemplate::Plugin plugin{PluginTypeCode(name.data(), length), system->HashName(name.c_str()), 0};
            // "Sen0(reverb)" has 12 characters, so 6 are taken from position 5, giving "reverb".
            // "Sen0()" has just 6 and keeps the target 0.
            if (plugin.mTypeCode == kSendTypeCode && length > 6)
                plugin.mSendTarget = system->HashName(name.substr(5, length - 6).c_str());
            voiceTemplate->mPlugins.push_back(plugin);
        }
        cursor += length;
        if (*cursor == ' ')
            ++cursor;
    }
    while (ReadAudioTextLine(stream, line) && line[0] != '\0')
    {
        VoiceTemplate::Parameter parameter{};
        if (!ReadParameterLine(line, *system, parameter))
            break;
        voiceTemplate->mParameters.push_back(parameter);
    }
    return true;
}

bool LoadVoiceTemplate(const Zo::ResourceKey& key, VoiceTemplate& voiceTemplate, AudioSystem* system)
{
    // Stored before the read, so the key is set even when the result is false.
    voiceTemplate.mKey = key;
    // The lambda captures nothing and gets the template and the system through this local struct
    // instead.
    struct Context
    {
        VoiceTemplate* mTemplate;
        AudioSystem* mSystem;
    } context{&voiceTemplate, system};
    return ReadAudioRecord(
        key,
        [](void* c, Zo::IO::IStream* stream) {
            auto* context = static_cast<Context*>(c);
            return ReadVoiceTemplateText(stream, context->mTemplate, context->mSystem);
        },
        &context);
}

} // namespace Audio
