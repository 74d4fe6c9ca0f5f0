/*
 * Opens movies out of the resource database and serves them to the kit as read-only files in
 * memory. OpenFile hashes the base name of the url into a record instance, tries the two record
 * types in the preferred order and wraps the record it finds in a cFlashMovieFile. That file holds
 * a reference on the movie and moves a cursor between the start and end of its bytes until Close
 * gives the reference back.
 */
#include "ui/flash/host/FlashFileOpener.h"

#include "ui/flash/host/SwfResource.h"

#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <cstring>

std::string FlashBaseName(const std::string& name)
{
    // For "data:\UI\Main.v2.swf" the last separator is the second backslash, and cutting at the
    // last dot leaves "Main.v2".
    const size_t separator = name.find_last_of("/:\\");
    std::string base = separator == std::string::npos ? name : name.substr(separator + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos)
        base.resize(dot);
    return base;
}

uint32_t FlashMovieInstance(const char* name)
{
    std::string text = name ? name : "";
    // The cut comes before the base name is taken, so the folders count towards the limit too.
    if (text.size() > kFlashFileNameCharacters)
        text.resize(kFlashFileNameCharacters);
    return Zo::StdC::FNV1HashString8NoCase(FlashBaseName(text).c_str());
}

cFlashMovieFile::cFlashMovieFile(const char* name, cSwfResource* movie)
    : tCounted(1), mName(name ? name : ""), mpMovie(movie)
{
    if (mName.size() > kFlashFileNameCharacters)
        mName.resize(kFlashFileNameCharacters);
    // Without a movie the three pointers stay null: the length is 0, reads give nothing and IsOpen
    // is false.
    if (mpMovie)
    {
        mpMovie->AddRef();
        mpStart = mpMovie->GetData();
        mpEnd = mpStart + mpMovie->GetSize();
        mpCurrent = mpStart;
    }
}

cFlashMovieFile::~cFlashMovieFile() { Close(); }

int32_t cFlashMovieFile::GetLength() { return int32_t(mpEnd - mpStart); }

int64_t cFlashMovieFile::GetLength64() { return int64_t(mpEnd - mpStart); }

int32_t cFlashMovieFile::Tell() { return int32_t(mpCurrent - mpStart); }

int32_t cFlashMovieFile::BytesAvailable() { return int32_t(mpEnd - mpCurrent); }

int32_t cFlashMovieFile::Read(void* buffer, int32_t count)
{
    if (!buffer || count <= 0)
        return 0;
    const int32_t n = std::min(count, BytesAvailable());
    // At the end, or once closed, n is 0 and memcpy is not reached with a null source.
    if (n > 0)
        std::memcpy(buffer, mpCurrent, size_t(n));
    mpCurrent += n;
    return n;
}

int32_t cFlashMovieFile::SkipBytes(int32_t count)
{
    if (count <= 0)
        return 0;
    const int32_t n = std::min(count, BytesAvailable());
    mpCurrent += n;
    return n;
}

int32_t cFlashMovieFile::Seek(int32_t offset, int32_t origin)
{
    // Positions are worked out as 64-bit offsets from the start, so no offset can overflow.
    int64_t position = 0;
    switch (origin)
    {
    case FlashKit::kSeekStart:
        position = offset;
        break;
    case FlashKit::kSeekCurrent:
        position = int64_t(Tell()) + offset;
        break;
    case FlashKit::kSeekEnd:
        // The offset counts backwards from the end: in 100 bytes, 10 gives 90, while -10 gives 110
        // and is clamped to 100.
        position = int64_t(GetLength()) - offset;
        break;
    default:
        return Tell();
    }
    position = std::clamp<int64_t>(position, 0, GetLength());
    mpCurrent = mpStart + position;
    return Tell();
}

// True just for the call that lets the movie go; the destructor may call it again without a second
// release.
bool cFlashMovieFile::Close()
{
    mName.clear();
    if (!mpMovie)
        return false;
    mpMovie->Release();
    mpMovie = nullptr;
    mpStart = mpEnd = mpCurrent = nullptr;
    return true;
}

FlashKit::IFile* cFlashFileOpener::OpenFile(const char* url, int32_t flags)
{
    if (!url || (flags & FlashKit::kFileOpenRead) == 0 || !mpManager)
        return nullptr;
    const uint32_t instance = FlashMovieInstance(url);
    const uint32_t first = mPreferUnpacked ? kFlashTypeSwf : kFlashTypeGfx;
    const uint32_t second = mPreferUnpacked ? kFlashTypeGfx : kFlashTypeSwf;
    for (const uint32_t type : {first, second})
    {
        IResourceObject* object = nullptr;
        if (!mpManager->GetResource(Zo::ResourceKey{instance, type, 0}, &object) || !object)
            continue;
        auto* movie = dynamic_cast<cSwfResource*>(object);
        if (!movie)
        {
            object->Release();
            continue;
        }
        auto* file = new cFlashMovieFile(url, movie);
        // The file took its own reference, so the one from GetResource is given back here.
        movie->Release();
        return file;
    }
    return nullptr;
}
