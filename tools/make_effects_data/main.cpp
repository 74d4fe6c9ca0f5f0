// make_effects_data <package> [<raw collection file>]: writes the sample effect collection
// into a package under (sample, 0xEA5118B0, 0xEA5118B1), and its bare stream when asked.
// make_effects_data --pack <package>: the same collection as the effect pack the framework
// loads at start-up, (0x4CF9B596, 0xEA5118B0, 0x40450200), in a package of the data folder.
// Either package also holds the image of the sample height map as 8-bit image data
// (sample_heights, 0x03E421EC, 0).
#include "app/shell/DefaultData.h"

#include "graphics/objects/game_components/GameComponentSamples.h"
#include "graphics/objects/game_components/GameComponentTypes.h"

#include "effects/IGraphicsHost.h"
#include "effects/components/EffectsRegistration.h"
#include "effects/components/SampleCollection.h"
#include "effects/core/EffectCollection.h"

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
