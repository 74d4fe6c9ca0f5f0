// Fuzz target: a map description read from the input's head, an image made of the bytes that
// follow it (width, height and a row stride from the input), and points read from the rest
// sampled every way. Nothing may read past the image, divide by zero into a crash or loop.
#include "effects/EffectStream.h"
#include "effects/IMapInfo.h"
#include "effects/resources/MapDescription.h"
#include "effects/resources/MapInfo.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

class cSource final : public Plexa::IMapSource
{
public:
    bool FindImage(int32_t, uint64_t, int32_t& handle) override
    {
        handle = 0;
        return mHasImage;
    }
    bool GetImage(int32_t, Plexa::MapImage& out) override
    {
        out.mWidth = mWidth;
        out.mHeight = mHeight;
        out.mPixels = mPixels.data();
        out.mSize = mPixels.size();
        out.mStride = mStride;
        return true;
    }
    void ReleaseImage(int32_t) override {}
    Plexa::IMapInfo* FindMap(uint64_t) override { return mSelf; }
    void RegisterMap(uint64_t, Plexa::IMapInfo*) override {}

    bool mHasImage = false;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mStride = 0;
    std::vector<uint8_t> mPixels;
    Plexa::IMapInfo* mSelf = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zo::IO::MemoryStream stream(const_cast<uint8_t*>(data), uint32_t(size), true, false);
    Plexa::cStreamReader in(stream);
    Plexa::cDescription* read = Plexa::ReadMapDescription(in, 0);
    if (!read)
        return 0;
    auto* description = static_cast<Plexa::MapDescription*>(read);
    cSource source;
    const uint8_t image = in.U8();
    source.mHasImage = image & 1;
    source.mStride = image >> 1; // the row bytes 1-bit images claim
    source.mWidth = in.U8();
    source.mHeight = in.U16();
    const uint32_t pixelBytes = in.U16();
    source.mPixels.resize(std::min<uint32_t>(pixelBytes, in.Left()));
    in.Bytes(source.mPixels.data(), uint32_t(source.mPixels.size()));
    Plexa::IMapInfo* map = Plexa::CreateMapInfo(*description, &source);
    if (map) {
        source.mSelf = map; // combinations find themselves
        map->BeginUse();
        float bounds[6];
        map->GetBounds(bounds);
        map->GetFlag();
        map->GetExtraMemory();
        while (in.Ok() && in.Left() >= 12) {
            float p[3];
            for (float& v : p)
                v = in.Float();
            float out[4];
            map->Contains(p[0], p[1]);
            map->SampleValue(p);
            map->SampleDirection(p, out);
            map->SampleVector(p, out);
            map->SampleColor(p, out);
        }
        map->EndUse();
        map->Release();
    }
    description->Release();
    return 0;
}
