// Fuzz target of the headless kit's movie definitions: any bytes are read as a movie, and a
// movie that reads is given to a container and loaded into it as a movie. A refused movie
// leaves the definition empty; a read one keeps every name within its limit and every shape the
// right way round, and loads and unloads without a misuse of the kit.
#include "compat/flashkit/MovieDefinition.h"
#include "compat/flashkit/MovieStore.h"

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
    FlashKit::cMovieStore kit;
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
