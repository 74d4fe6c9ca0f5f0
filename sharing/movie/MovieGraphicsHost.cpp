#include "sharing/movie/MovieGraphicsHost.h"

#include "sharing/movie/MovieManager.h"

#include "app/kernel/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/IDatabase.h"
#include "graphics/core/renderer/Renderer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <atomic>
#include <filesystem>
#include <system_error>

namespace Movie {

namespace {

// The renderer's layer that hands its order to the movie object.
class cMovieLayer final : public IRenderLayer
{
public:
    explicit cMovieLayer(cMovieManager& movies) : mMovies(movies) {}
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        const int32_t left = --mCount;
        if (left == 0)
            delete this;
        return left;
    }
    void Render(uint32_t, uint32_t order, IViewer* const*, FrameStatistics*) override { mMovies.DrawLayer(order); }

private:
    cMovieManager& mMovies;
    std::atomic<int32_t> mCount{0};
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
    if (!movies || movies->GetType() != DatabaseDirectoryFiles::kType || !movies->GetPath())
        return {};
    std::u16string folder = movies->GetPath();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(folder), ignored);
    return folder;
}

} // namespace Movie
