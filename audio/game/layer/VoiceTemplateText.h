// The voice template: the middleware plug-ins of a voice graph and the named parameters bound
// to them, read from its text form:
//
//   1
//   Sen0(reverb) Vol0
//   volume=Vol0:0,0.5
//
// Line 1 is the version. Line 2 names the plug-in instances, separated by spaces: the type
// code of an instance is its first four characters (the first in the most significant byte,
// zero bytes for missing characters), its id the hash of the whole name, and a "Sen0" instance
// with more than six characters sends to the submix named between its fifth and last
// characters. Every further line, up to an empty line or the end, binds a parameter name to a
// parameter index of an instance, with an optional default; a line that does not read ends the
// list and keeps what was read before it.
#pragma once

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

namespace Zo::IO
{
class IStream;
}

namespace Audio
{

class AudioSystem;

struct VoiceTemplate
{
    struct Plugin
    {
        uint32_t mTypeCode;
        uint32_t mInstanceId;
        uint32_t mSendTarget; // 0 when none
    };
    struct Parameter
    {
        static constexpr uint32_t kHasDefault = 1;
        uint32_t mNameId;
        int32_t mIndex;
        float mDefault;
        uint32_t mInstanceId;
        uint32_t mTypeCode;
        uint32_t mFlags;
    };

    Zo::ResourceKey mKey;
    std::vector<Plugin> mPlugins;
    std::vector<Parameter> mParameters;
};

// The type code of an instance name of `length` characters.
uint32_t PluginTypeCode(const char* name, size_t length);

// False when the stream, the template or the system is missing, when the version line is not 1
// or when the instance line is missing.
bool ReadVoiceTemplateText(Zo::IO::IStream* stream, VoiceTemplate* voiceTemplate, AudioSystem* system);

// Reads the template record of the key from the database of the program's resource manager
// that holds it; false without a manager, a record or a readable text.
bool LoadVoiceTemplate(const Zo::ResourceKey& key, VoiceTemplate& voiceTemplate, AudioSystem* system);

} // namespace Audio
