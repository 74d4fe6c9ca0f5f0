// Image-data records and material rule lists from data. The first byte picks the reader:
// bit 0 clear, an image record (bit 1: a pitched kind); bit 0 set, the rule lists of a
// generated shader body (bit 1: the older rule form). A failed image read leaves the image
// as it was; a whole one whose kind writes exactly the bytes read writes them back unchanged.
#include "graphics/core/materials/GeneratedShader.h"
#include "graphics/core/textures/ImageDataCodec.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Image(const uint8_t* data, uint32_t size, bool pitched)
{
    std::vector<uint8_t> bytes(data, data + size);
    Zo::IO::MemoryStream in(bytes.data(), size, true, false);
    auto* image = new cImageData(1, pitched);
    image->AddRef();
    image->mWidth = 7;
    image->mPixels = {1, 2, 3};
    if (!cImageDataCodec::Get().ReadImageData(&in, *image))
    {
        if (image->mWidth != 7 || image->mPixels.size() != 3)
            std::abort();
    }
    else
    {
        const uint32_t writer = pitched ? 1 : 3;
        uint32_t written = 0;
        if (cImageDataCodec::WrittenSize(writer, *image, written) && written == image->mPixels.size())
        {
            Zo::IO::MemoryStream out;
            out.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
            const uint32_t consumed = uint32_t(in.GetPosition(0));
            if (!cImageDataCodec::Get().WriteImageData(writer, *image, &out) || out.GetSize() != consumed ||
                (consumed && std::memcmp(out.GetData(), bytes.data(), consumed) != 0))
                std::abort();
        }
    }
    image->Release();
}

void RuleLists(const uint8_t* data, uint32_t size, uint32_t version)
{
    std::vector<uint8_t> bytes(data, data + size);
    Zo::IO::MemoryStream in(bytes.data(), size, true, false);
    Materials::cGeneratedShader shader;
    shader.Read(&in, 0x7FFF0001, version);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    const uint8_t pick = data[0];
    if (pick & 1)
        RuleLists(data + 1, uint32_t(size - 1), (pick & 2) ? 6 : 7);
    else
        Image(data + 1, uint32_t(size - 1), (pick & 2) != 0);
    return 0;
}
