// Writes the sample movie of the default data folder: a 64 x 48 VP6 movie of 30 frames at
// 15 frames a second (key frames 0 and 15, inter frames between), made with the VP6 test
// encoder, with a sound of 2 s (a 440 Hz sine at a quarter of full scale, mono 16-bit PCM at
// 22050 Hz, in the legacy chunked form, one chunk after each of the first frames), stored uncompressed in "Movies.package" under the key {0x285A1D65 ("OpeningMovie"),
// 0x376840D7 ("vp6"), 0} with the opening-movie list (property list 0xEADC458C, group 0) of its
// property text. It also leaves the movie's frames wrapped in an AVI file (FourCC "VP62") next
// to the package's folder, for outside decoders to compare against.
//
// make_sample_movie <opening-movie list text> <data folder> <reference folder>

#include "app/shell/DefaultData.h"
#include "sharing/movie/tests/support/SampleMovie.h"
#include "sharing/vp6/tests/support/VP6AviWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr uint32_t kMovieInstance = 0x285A1D65;
constexpr uint32_t kMovieType = 0x376840D7;
constexpr uint32_t kOpeningMovieList = 0xEADC458C;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_sample_movie <opening-movie list text> <data folder> <reference folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path listText = argv[1], data = argv[2], reference = argv[3];
    std::error_code error;
    fs::create_directories(data, error);
    fs::create_directories(reference, error);
    const MovieSample::cSampleMovie movie = MovieSample::MakeSampleMovie(64, 48, 30, 15, 15);
    const std::string moviePath = (reference / "OpeningMovie.vp6").string();
    const std::string aviPath = (reference / "OpeningMovie.avi").string();
    const std::vector<MovieSample::Bytes> sound = MovieSample::SampleSound(22050, 2205, 20, 440.0, 8192.0);
    if (!vp6test::WriteFile(moviePath, MovieSample::WriteVp6Movie(movie, sound)) ||
        !vp6test::WriteFile(aviPath, vp6test::WrapInAvi(movie.mFrames, movie.mWidth, movie.mHeight, movie.mKeys))) {
        std::fprintf(stderr, "make_sample_movie: cannot write %s\n", reference.string().c_str());
        return 1;
    }
    std::string message;
    // The player reads the movie's bytes in place: its record is not compressed.
    if (!BuildFilePackage({{moviePath, kMovieInstance, kMovieType, 0}}, (data / "Movies.package").string(), message,
                          {{listText.string(), kOpeningMovieList, 0}}, false)) {
        std::fprintf(stderr, "make_sample_movie: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
