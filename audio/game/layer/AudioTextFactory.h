// The resource manager's readers of the audio layer's two text resources: voice templates and
// sample maps. Each load makes a resource object holding the parsed text; the system lends
// both readers to the program's resource manager while it runs.
#pragma once

#include "audio/game/layer/SampleMapText.h"
#include "audio/game/layer/VoiceTemplateText.h"

#include "app/resources/IResourceFactory.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

namespace Audio
{

class AudioSystem;

// A parsed text as a resource object (reference counted, deleted by its last release).
template <typename T> class tAudioTextResource final : public Zo::tCounted<IResourceObject>
{
public:
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    T& Value() { return mValue; }

private:
    ~tAudioTextResource() override = default;

    Zo::ResourceKey mKey{};
    T mValue;
};

using VoiceTemplateResource = tAudioTextResource<VoiceTemplate>;
using SampleMapResource = tAudioTextResource<SampleMap>;

class AudioTextFactory final : public Zo::tCounted<IResourceFactory>
{
public:
    static constexpr uint32_t kVoiceTemplateFactoryId = 0x029E3341;
    static constexpr uint32_t kSampleMapFactoryId = 0x03055F61;

    // The reader of voice templates or of sample maps (by the type), for the system whose names
    // the texts use; starts with one reference for its maker.
    AudioTextFactory(uint32_t type, AudioSystem& system) : tCounted(1), mType(type), mSystem(system) {}

    int32_t GetRefCount() override { return RefCount(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetFactoryId() const;
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    // Reads the record's text into an object of this reader's kind; false for a text that
    // does not read.
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool WriteResource(IResourceObject*, IDatabaseRecord*, void*, uint32_t) override { return false; }
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;

private:
    ~AudioTextFactory() override = default;

    uint32_t mType;
    AudioSystem& mSystem;
};

} // namespace Audio
