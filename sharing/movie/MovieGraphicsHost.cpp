/*
 * Connects the movie manager to the renderer, the graphics driver and the resource databases.
 * Drawing runs from the renderer through a small layer object back into the manager's DrawLayer,
 * while capture goes through mGrabber and playback through a screen made on demand. The renderer
 * is looked up on each call, and without one the layer calls do nothing.
 */
#include "sharing/movie/MovieGraphicsHost.h"

#include "sharing/movie/MovieManager.h"
#include "sharing/movie/MovieScreen.h"
#include "sharing/movie/MovieScreenDevice.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "app/resources/package/RecordInfo.h"
#include "graphics/core/renderer/Renderer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Movie {

namespace {

// The renderer's layer that hands its order to the movie object.
class cMovieLayer final : public Zo::tCounted<IRenderLayer>
{
public:
    explicit cMovieLayer(cMovieManager& movies) : mMovies(movies) {}
    void Render(uint32_t, uint32_t order, IViewer* const*, FrameStatistics*) override { mMovies.DrawLayer(order); }

private:
    // Not owned: the layer must be unregistered before the manager is destroyed, or the next
    // render would call into a dead object.
    cMovieManager& mMovies;
};

cRenderer* TheRenderer()
{
    return static_cast<cRenderer*>(GetRenderer());
}

} // namespace

MovieGraphicsHost::MovieGraphicsHost() = default;
MovieGraphicsHost::~MovieGraphicsHost() = default;

bool MovieGraphicsHost::GetDisplaySize(uint32_t& width, uint32_t& height)
{
    const tz::graphics::Raster& back = tz::graphics::Driver().backBuffer;
    // A back buffer without an area counts as no display, and the caller's width and height stay
    // untouched.
    if (back.width == 0 || back.height == 0)
        return false;
    width = back.width;
    height = back.height;
    return true;
}

void MovieGraphicsHost::RegisterLayer(cMovieManager& movies, uint32_t layer)
{
    if (cRenderer* renderer = TheRenderer()) {
        auto* hook = new cMovieLayer(movies);
        // This reference keeps the hook alive during SetLayer; after the Release below, its life
        // depends on the references others hold.
        hook->AddRef();
        renderer->SetLayer(hook, layer, 0);
        hook->Release();
    }
}

void MovieGraphicsHost::UnregisterLayer(cMovieManager&, uint32_t layer)
{
    if (cRenderer* renderer = TheRenderer())
        renderer->RemoveLayer(layer);
}

bool MovieGraphicsHost::GrabBackBuffer(uint8_t* pixels, uint32_t width, uint32_t height)
{
    return mGrabber.Grab(pixels, width, height);
}

std::u16string MovieGraphicsHost::MoviesFolder()
{
    IDatabase* movies = GetAppDatabase(kAppDatabaseMovies);
    // Only a plain directory can take new files, so any other kind of database yields an empty
    // path.
    if (!movies || movies->GetType() != DatabaseDirectoryFiles::kType || !movies->GetPath())
        return {};
    std::u16string folder = movies->GetPath();
    std::error_code ignored;
    // The error_code form keeps a failure from throwing. The folder is returned even if it could
    // not be created, so a caller must expect that opening a file there can fail.
    std::filesystem::create_directories(std::filesystem::path(folder), ignored);
    return folder;
}

// A loose file is given by its path with size 0, meaning the whole file; a packed record by the
// package's path and a byte range. Other database types are refused, and the casts rely on these
// type checks.
bool MovieGraphicsHost::LocateMovie(const Zo::ResourceKey& key, cMovieLocation& out)
{
    ResourceManager* resources = GetResourceManager();
    IDatabase* database = resources ? resources->FindDatabase(key) : nullptr;
    if (!database || !database->GetPath())
        return false;
    if (database->GetType() == DatabaseDirectoryFiles::kType) {
        std::u16string name;
        if (!static_cast<DatabaseDirectoryFiles*>(database)->GetRecordName(key, name))
            return false;
        std::u16string folder = database->GetPath();
        if (!folder.empty() && folder.back() != u'/')
            folder += u'/';
        out.mPath = ConvertToString8FromString16(folder + name);
        out.mOffset = 0;
        out.mSize = 0;
        out.mCompressed = false;
        return true;
    }
    if (database->GetType() != DatabasePackedFile::kType)
        return false;
    RecordInfo info;
    if (!database->OpenRecord(key, nullptr, 1, 6, false, &info))
        return false;
    out.mPath = ConvertToString8FromString16(database->GetPath());
    // The record's offset is relative to the package start, so a package at 4096 with a record at
    // 512 gives 4608 in the file.
    out.mOffset = static_cast<DatabasePackedFile*>(database)->PackageStart() + info.mOffset;
    out.mSize = info.mStoredSize;
    out.mCompressed = info.mCompression != 0;
    return true;
}

// The host owns the screen, so the pointer is valid only as long as the host. If none could be
// made, the next call tries again.
IMovieScreen* MovieGraphicsHost::Screen()
{
    if (!mpScreen)
        mpScreen = MakeDeviceMovieScreen();
    return mpScreen.get();
}

void MovieGraphicsHost::SetLayerFlags(uint32_t layer, uint32_t bits, bool on)
{
    if (cRenderer* renderer = TheRenderer()) {
        if (on)
            renderer->SetLayerFlags(layer, bits);
        else
            renderer->ClearLayerFlags(layer, bits);
    }
}

} // namespace Movie
