// Fuzz target of the Flash bridges: a name mapped through the path prefixes, reduced to its
// base name and hashed, asked of the image loader as an image address and of the translator
// as a "^" key, and a movie file of the remaining bytes read, skipped and sought by
// the first bytes' commands. Every position stays inside the file.
#include "compat/flashkit/KitRenderer.h"
#include "ui/flash/host/FlashFileOpener.h"
#include "ui/flash/host/FlashImageLoader.h"
#include "ui/flash/host/FlashMapPath.h"
#include "ui/flash/host/FlashTranslator.h"
#include "ui/flash/host/SwfResource.h"

#include "app/kernel/AppDirectories.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 8192)
        return 0;
    static const bool folders = [] {
        SetAppDirectory(kAppDirData, u"/data");
        SetAppDirectory(kAppDirUserData, u"/user");
        return true;
    }();
    (void)folders;
    const size_t nameLength = std::min<size_t>(data[0] * 4u, size - 1);
    const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    char16_t path[260];
    if (FlashMapPath(name.c_str(), path, 260))
    {
        size_t length = 0;
        while (length < 260 && path[length] != u'\0')
            ++length;
        if (length == 260)
            std::abort();
    }
    (void)FlashBaseName(name);
    (void)FlashMovieInstance(name.c_str());

    // Every texture exists, so each address that parses is wrapped (once) by the stock renderer.
    struct cAnyTexture : IFlashTextureSource
    {
        int mDevice = 0;
        bool FindTexture(uint32_t, uint32_t, cFlashGameTexture& out) override
        {
            out = cFlashGameTexture{&mDevice, 4, 4};
            return true;
        }
    } textures;
    FlashKit::cStockRenderer renderer;
    {
        cFlashImageLoader images(&textures);
        images.SetRenderer(&renderer);
        for (int32_t i = 0; i < 2; ++i)
            if (FlashKit::cKitImage* image = images.LoadImage(name.c_str()))
                image->Release();
        if (images.EntryCount() > 1)
            std::abort();
    }
    cFlashTranslator translator;
    std::u16string translated;
    const std::u16string key = u"^" + ConvertToString16FromString8(name);
    (void)translator.Translate(key.c_str(), translated);

    const uint8_t* rest = data + 1 + nameLength;
    const size_t restSize = size - 1 - nameLength;
    const size_t commands = std::min<size_t>(restSize / 2, 16) * 2;
    auto* movie = new cSwfResource;
    movie->AddRef();
    movie->Data().assign(rest + commands, rest + restSize);
    auto* file = new cFlashMovieFile(name.c_str(), movie);
    movie->Release();
    uint8_t buffer[256];
    for (size_t i = 0; i < commands; i += 2)
    {
        const int32_t argument = int32_t(int8_t(rest[i + 1])) * 97;
        switch (rest[i] % 5)
        {
        case 0:
            file->Read(buffer, std::min<int32_t>(argument < 0 ? -argument : argument, 256));
            break;
        case 1:
            file->SkipBytes(argument);
            break;
        default:
            file->Seek(argument, rest[i] % 5 - 2);
            break;
        }
        if (file->Tell() < 0 || file->Tell() > file->GetLength() || file->BytesAvailable() < 0)
            std::abort();
    }
    file->Release();
    return 0;
}
