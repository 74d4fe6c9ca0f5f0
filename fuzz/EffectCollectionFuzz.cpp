// Fuzz target: an arbitrary stream read as an effect collection with every effects type and
// the audio side's and the game object graphics' types registered. A stream that reads must write, read back and write the
// same bytes again; one that does not read must fail cleanly.
#include "audio/game/sound/EffectSound.h"
#include "graphics/objects/game_components/GameComponentTypes.h"

#include "effects/components/EffectsRegistration.h"
#include "effects/core/EffectCollection.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

bool WriteTo(Plexa::cEffectCollection& collection, Zo::IO::MemoryStream& stream)
{
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    return collection.Write(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        Plexa::RegisterEffectsTypes();
        Sound::RegisterEffectComponentTypes();
        GameComponents::RegisterGameEffectComponents();
        return true;
    }();
    (void)registered;
    auto* collection = new Plexa::cEffectCollection;
    collection->AddRef();
    Zo::IO::MemoryStream in(const_cast<uint8_t*>(data), uint32_t(size), true, false);
    if (collection->Read(in)) {
        Zo::IO::MemoryStream first;
        if (!WriteTo(*collection, first))
            std::abort();
        first.SetPosition(0);
        auto* back = new Plexa::cEffectCollection;
        back->AddRef();
        if (!back->Read(first))
            std::abort();
        Zo::IO::MemoryStream second;
        if (!WriteTo(*back, second) || second.GetSize() != first.GetSize() ||
            std::memcmp(second.GetData(), first.GetData(), first.GetSize()) != 0)
            std::abort();
        back->Release();
    }
    collection->Release();
    return 0;
}
