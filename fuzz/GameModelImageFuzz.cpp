// Relocatable game models from arbitrary bytes, on the headless device without a material or
// texture manager; the animation of every model read is built, posed and played.

#include "fuzz/FuzzHeadlessDevice.h"

#include "graphics/core/textures/GameModel.h"
#include "graphics/renderers/models/Animation.h"
#include "graphics/renderers/resources/GameModelReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20) || !OpenFuzzDevice())
        return 0;
    auto* asset = new cGameModelAsset;
    asset->AddRef();
    if (GameModelReader::ReadGameModelImage(data, size, *asset, {})) {
        auto* animation = new Animation(asset);
        animation->AddRef();
        for (int32_t clip = 0; clip < animation->GetClipCount() && clip < 8; ++clip) {
            animation->SetClip(clip);
            for (float time : {-1.0f, 0.0f, 0.4f, 1.7f, 100.0f})
                animation->SetTime(time);
            animation->mLoopLimit = 2;
            animation->Play();
            for (int step = 0; step < 4; ++step)
                animation->Advance(0.9f);
        }
        animation->Release();
    }
    asset->Release();
    return 0;
}
