// Fuzz target of the kit's movie definitions: any bytes are read as a movie, and a movie that
// reads is given to a container and loaded into it as a movie. A refused movie leaves the
// definition empty; a read one keeps every name within its limit and every shape the right way
// round, and loads and unloads without a misuse of the kit. A movie of the second version is
// played too: frames stepped, drawn through the stock renderer, the mouse moved and pressed over
// it and each of its functions called, under small script budgets, then placed in 3D, drawn
// and pressed again. Texts are laid out over the kit tests' box glyphs, so a movie's text
// fields are wrapped, aligned and drawn as well.
#include "compat/flashkit/MovieDefinition.h"
#include "compat/flashkit/MoviePlayer.h"
#include "compat/flashkit/MovieStore.h"
#include "compat/flashkit/tests/support/BoxGlyphs.h"
#include "compat/flashkit/tests/support/RecordingRenderer.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    FlashKit::cMovieDefinition movie;
    std::string error;
    const bool read = movie.Parse(reinterpret_cast<const char*>(data), size, &error);
    if (!read)
    {
        if (error.empty() || !movie.mShapes.empty() || !movie.mFonts.empty() || !movie.mExports.empty())
            std::abort();
        return 0;
    }
    for (const FlashKit::cShape& shape : movie.mShapes)
        if (shape.mRight < shape.mLeft || shape.mBottom < shape.mTop ||
            shape.mName.size() > FlashKit::cMovieDefinition::kMaxName)
            std::abort();
    if (movie.mVersion == 2)
    {
        // The renderer outlives the player, which gives its textures back to it.
        FlashKit::cStockRenderer renderer;
        FlashKit::Testing::cBoxGlyphs glyphs;
        FlashKit::cMoviePlayer player(movie.mLibrary, "Fuzz", nullptr, 20000, 256 * 1024);
        player.SetGlyphs(&glyphs);
        for (int frame = 0; frame < 4; ++frame)
        {
            player.Step();
            player.Draw(renderer);
        }
        for (const float at : {0.0f, 5.0f, 50.0f, 200.0f})
        {
            player.MouseDown(at, at);
            player.MouseUp(at, at);
        }
        for (const std::string& function : movie.mFunctions)
            player.Invoke(function, {FlashKit::cLoggedValue::Number(1.0), FlashKit::cLoggedValue::String("a")});
        for (const std::string& path : player.InstancePaths())
        {
            player.SetProperty(path, "text", FlashKit::cLoggedValue::String("fuzz"));
            player.GoTo(path, "2", true);
        }
        player.Draw(renderer);
        // Placed in 3D (turned about y, under a perspective of w = z + 1) the movie draws and
        // takes the mouse through its plane. (The stock renderer has no camera; the recording
        // one does.)
        const float world[16] = {0.006f, 0, -0.008f, 0, 0, -0.01f, 0, 0, 0.8f, 0, 0.6f, 0, 0, 0.5f, 0.5f, 1};
        FlashKit::Testing::cRecordingRenderer camera;
        camera.mPerspective[11] = 1.0f;
        player.SetPlacement3D(world);
        player.SetDisplaySize(512, 384);
        player.Draw(camera);
        for (const float at : {0.0f, 100.0f, 256.0f})
        {
            player.MouseDown(at, at);
            player.MouseUp(at, at);
        }
        player.ReleaseTextures();
        if (player.Problems().size() > FlashKit::cMoviePlayer::kProblemLimit)
            std::abort();
    }
    FlashKit::Testing::cBoxGlyphs glyphs;
    FlashKit::cMovieStore kit;
    kit.SetGlyphs(&glyphs);
    kit.UseContainerDefinition(movie);
    FlashValue found;
    kit.GetTopMostEntity(200.0f, 200.0f, true, found);
    kit.VisitResources(0xFFFFFFFFu);
    // The same shapes as a loaded movie's clips, nested by their slashed names.
    FlashKit::cMovieFixture fixture;
    fixture.mFile = "fuzz.swf";
    for (const FlashKit::cShape& shape : movie.mShapes)
        fixture.mClips.push_back(
            FlashKit::cClipFixture{shape.mName, FlashKit::kValueDisplayObject, shape.mLeft, shape.mTop});
    kit.RegisterMovie(fixture);
    FlashValue container = kit.GetContainer();
    const FlashValue load[3] = {FlashValue("fuzz.swf"), FlashValue("Fuzz"), FlashValue(100.0)};
    if (!container.Invoke("LoadMovie", nullptr, load, 3) || !kit.IsMovieLoaded("Fuzz"))
        std::abort();
    for (const FlashKit::cShape& shape : movie.mShapes)
        kit.ReadMember("Fuzz/" + shape.mName, "text");
    const FlashValue unload("Fuzz");
    container.Invoke("UnloadMovie", nullptr, &unload, 1);
    container.Clear();
    if (!kit.Misuses().empty())
        std::abort();
    return 0;
}
