#pragma once
// The kit's file opener over the resource database: a movie is found by its base name (the
// name without folders and without its last extension), lower-cased and hashed with FNV-1,
// as the instance of a record of type "gfx" or "swf" in group 0 ("gfx" first, or "swf" first
// when unpacked movies are preferred). The folder in the name plays no part. The file serves
// reads from the record's bytes, which it holds while open.

#include "compat/flashkit/KitFile.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <string>

class ResourceManager;
class cSwfResource;

// At most this many characters of a requested name are kept (and hashed).
inline constexpr size_t kFlashFileNameCharacters = 511;

// The base name of a movie or image name: everything after the last '/', ':' or '\', cut at
// the last '.'.
std::string FlashBaseName(const std::string& name);
// The record instance of a movie name: FNV-1 of the lower-cased base name of its first 511
// characters.
uint32_t FlashMovieInstance(const char* name);

class cFlashMovieFile final : public Zo::tCounted<FlashKit::IFile>
{
public:
    // Takes a reference on the movie.
    cFlashMovieFile(const char* name, cSwfResource* movie);

    int32_t GetLength() override;
    int64_t GetLength64() override;
    int32_t Tell() override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t SkipBytes(int32_t count) override;
    int32_t BytesAvailable() override;
    int32_t Seek(int32_t offset, int32_t origin) override;
    bool IsOpen() override { return mpMovie != nullptr; }
    bool Close() override;
    const std::string& GetName() const { return mName; }

private:
    ~cFlashMovieFile() override;

    std::string mName;
    cSwfResource* mpMovie = nullptr;
    const uint8_t* mpStart = nullptr;
    const uint8_t* mpEnd = nullptr;
    const uint8_t* mpCurrent = nullptr;
};

class cFlashFileOpener final : public FlashKit::IFileOpener
{
public:
    explicit cFlashFileOpener(ResourceManager* manager) : mpManager(manager) {}
    void SetPreferUnpacked(bool prefer) { mPreferUnpacked = prefer; }
    // Null without the read flag, or when neither record exists.
    FlashKit::IFile* OpenFile(const char* url, int32_t flags) override;

private:
    ResourceManager* mpManager;
    bool mPreferUnpacked = false;
};
