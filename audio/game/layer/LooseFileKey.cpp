/*
 * Reduces a path to its last component, splits that at the last dot and hashes both halves with
 * one lower-casing hash, so extensions are matched as numbers rather than as text.
 */
#include "audio/game/layer/LooseFileKey.h"

#include "audio/game/layer/SampleResource.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <string>

namespace Audio
{

namespace
{

constexpr uint32_t kSampleExtension = 0x143D93C8; // ".snr"
constexpr uint32_t kStreamExtension = 0x143D93C9; // ".sns"

uint32_t NameHash(const std::u16string& text)
{
    // Folding case makes "Hit.SNR" and "hit.snr" give the same key.
    return Zo::StdC::FNV1HashString8(::ConvertToString8(text.c_str()).c_str(), Zo::StdC::kFNV1OffsetBasis,
                                     Zo::StdC::kFNV1CaseLower);
}

} // namespace

bool LooseAudioFileKey(Zo::ResourceKey& key, const char16_t* path, uint32_t defaultType, uint32_t, void*, void*)
{
    std::u16string name = path != nullptr ? path : u"";
    const size_t slash = name.find_last_of(u"/\\");
    if (slash != std::u16string::npos)
        name.erase(0, slash + 1);
    // Searched after the folder is cut off, so a dot in a folder name cannot pass for the
    // extension; "a.b/c" has none. The extension keeps its dot because the two constants hash it
    // too.
    const size_t dot = name.rfind(u'.');
    const std::u16string extension = dot == std::u16string::npos ? std::u16string() : name.substr(dot);
    if (dot != std::u16string::npos)
        name.erase(dot);
    key.mInstance = NameHash(name);
    key.mType = defaultType;
    if (!extension.empty())
    {
        const uint32_t hash = NameHash(extension);
        if (hash == kSampleExtension)
            key.mType = kSampleDataType;
        else if (hash == kStreamExtension)
            key.mType = kStreamType;
    }
    key.mGroup = kAudioResourceGroup;
    return true;
}

} // namespace Audio
