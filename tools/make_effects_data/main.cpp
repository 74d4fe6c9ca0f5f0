// make_effects_data <package> [<raw collection file>]: writes the sample effect collection
// into a package under (sample, 0xEA5118B0, 0xEA5118B1), and its bare stream when asked.
// make_effects_data --pack <package>: the same collection as the effect pack the framework
// loads at start-up, (0x4CF9B596, 0xEA5118B0, 0x40450200), in a package of the data folder.
// Either package also holds the image of the sample height map as 8-bit image data
// (sample_heights, 0x03E421EC, 0). The collection carries the skin paint effects the sample
// creature's paint names (SkinPaintEffects below).
#include "app/shell/DefaultData.h"

#include "graphics/objects/game_components/GameComponentSamples.h"
#include "graphics/objects/game_components/GameComponentTypes.h"

#include "effects/IGraphicsHost.h"
#include "effects/components/EffectsRegistration.h"
#include "effects/components/SampleCollection.h"
#include "effects/core/EffectCollection.h"
#include "skinner/paint/SkinPaintClear.h"
#include "skinner/paint/SkinPaintRegistration.h"

#include "graphics/core/textures/ImageData.h"
#include "graphics/core/textures/ImageDataCodec.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr uint32_t kImage8Type = 0x03E421EC; // 8-bit image data
constexpr uint32_t kImage8Writer = 3;

// The sample height image as an image-data record in a file; false when it cannot be written.
bool WriteHeightImage(const fs::path& path)
{
    const Plexa::SampleImage sample = Plexa::SampleHeightImage();
    auto* image = new cImageData(1);
    image->AddRef();
    image->mWidth = sample.mWidth;
    image->mHeight = sample.mHeight;
    image->mPixels = sample.mPixels;
    Zo::IO::MemoryStream stream;
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    const bool written = cImageDataCodec::Get().WriteImageData(kImage8Writer, *image, &stream);
    image->Release();
    if (!written)
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(stream.GetData()), std::streamsize(stream.GetSize()));
    return bool(out);
}

// The skin paint effects of the sample creature, under the ids its paint asks for:
//   0x1F2E3D4C "skinpaint_base" (the sample's first skin effect): the diffuse target
//              cleared to the creature's first paint colour, the specular and bump targets to
//              a dull, flat surface (specular 0.2, exponent 25.5, bump 0.5);
//   0xD723B947 "skinpaint_finish" (the fourth effect every creature's paint runs): the
//              painter's gloss 0.6 and phong 1, its finishing passes' material constants.
void AddSkinPaintEffects(Plexa::cEffectCollection& collection)
{
    auto add = [&](const char* name, uint32_t id, Skinner::SkinPaintClearDescription* clear) {
        Plexa::EffectComponentEntry use;
        use.mType = Skinner::kClearComponentType;
        use.mDescriptionIndex = collection.AddDescription(Skinner::kClearComponentType, clear);
        use.mLodMin = 1;
        use.mLodMax = 255;
        Plexa::EffectRecord record;
        record.mComponents.push_back(use);
        const int32_t index = collection.AddEffect(record);
        collection.SetEffectName(name, index);
        collection.SetEffectId(index, id);
    };
    auto* base = new Skinner::SkinPaintClearDescription;
    base->mFlags = Skinner::kClearDiffuse | Skinner::kClearSpec | Skinner::kClearBump | Skinner::kClearExponent;
    base->mColorIndex = 0;
    base->mSpec = 0.2f;
    base->mExponent = 25.5f / 60.0f;
    base->mBump = 0.5f;
    add("skinpaint_base", 0x1F2E3D4Cu, base);
    auto* finish = new Skinner::SkinPaintClearDescription;
    finish->mFlags = Skinner::kClearGloss | Skinner::kClearPhong;
    finish->mGloss = 0.6f;
    finish->mPhong = 1.0f;
    add("skinpaint_finish", 0xD723B947u, finish);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (std::string(argv[1]) == "--pack" && argc != 3)) {
        std::fprintf(stderr, "usage: make_effects_data <package> [<raw collection file>] | --pack <package>\n");
        return 2;
    }
    const bool pack = std::string(argv[1]) == "--pack";
    if (pack) {
        ++argv;
        --argc;
    }
    Plexa::RegisterEffectsTypes();
    auto* collection = new Plexa::cEffectCollection;
    collection->AddRef();
    Plexa::BuildSampleCollection(*collection);
    // The game's own types after the effects system's.
    GameComponents::RegisterGameEffectComponents();
    GameComponents::AddSampleEffects(*collection);
    GameComponents::AddCombatTextEffects(*collection);
    Skinner::RegisterSkinPaintComponents();
    AddSkinPaintEffects(*collection);
    Zo::IO::MemoryStream stream;
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    const bool written = collection->Write(stream);
    collection->Release();
    if (!written) {
        std::fprintf(stderr, "make_effects_data: the sample collection could not be written\n");
        return 1;
    }
    const auto* bytes = static_cast<const char*>(stream.GetData());
    const fs::path package = argv[1];
    std::error_code error;
    fs::create_directories(package.parent_path(), error);
    const fs::path raw = argc > 2 ? fs::path(argv[2]) : fs::path(package.string() + ".collection");
    {
        std::ofstream out(raw, std::ios::binary | std::ios::trunc);
        out.write(bytes, std::streamsize(stream.GetSize()));
        if (!out) {
            std::fprintf(stderr, "make_effects_data: cannot write %s\n", raw.string().c_str());
            return 1;
        }
    }
    const fs::path heights = package.string() + ".heights";
    if (!WriteHeightImage(heights)) {
        std::fprintf(stderr, "make_effects_data: cannot write %s\n", heights.string().c_str());
        return 1;
    }
    std::string message;
    const Plexa::SampleImage sample = Plexa::SampleHeightImage();
    const std::vector<cPackedFile> files = {
        pack ? cPackedFile{raw.string(), 0x4CF9B596u, Plexa::kCollectionType, 0x40450200u}
             : cPackedFile{raw.string(), Plexa::SampleCollectionInstance(), Plexa::kCollectionType,
                           Plexa::kCollectionGroup},
        cPackedFile{heights.string(), sample.mInstance, kImage8Type, sample.mGroup}};
    const bool built = BuildFilePackage(files, package.string(), message);
    fs::remove(heights, error);
    if (argc <= 2)
        fs::remove(raw, error);
    if (!built) {
        std::fprintf(stderr, "make_effects_data: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
