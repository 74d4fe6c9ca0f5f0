#pragma once
// The reference pictures of a VP6 stream: Debian's ffmpeg decodes the frames wrapped in an
// AVI file (FourCC "VP62"). Its differences from our decoder: it stores VP6-in-AVI pictures
// bottom-up (its rows are put back here) and its loop filter is switched off to match.

#include "sharing/movie/tests/support/SampleMovie.h"
#include "sharing/vp6/tests/support/VP6AviWriter.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace MovieSample {

struct cPicture
{
    std::vector<uint8_t> mY, mU, mV;
};

inline bool HaveFfmpeg()
{
    return std::system("ffmpeg -hide_banner -version > /dev/null 2>&1") == 0;
}

// One picture per frame that ffmpeg put out, rows top-down as our decoder keeps them.
inline std::vector<cPicture> DecodeWithFfmpeg(const cSampleMovie& movie)
{
    const std::string base = Zo::Test::ProcessScratchDirectory() / "qm_movie_ref";
    const std::string avi = base + ".avi", yuv = base + ".yuv";
    std::vector<cPicture> pictures;
    if (!vp6test::WriteFile(avi, vp6test::WrapInAvi(movie.mFrames, movie.mWidth, movie.mHeight, movie.mKeys)))
        return pictures;
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -skip_loop_filter all -i " + avi +
                                " -f rawvideo -pix_fmt yuv420p " + yuv;
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> bytes = vp6test::ReadFile(yuv);
    std::remove(avi.c_str());
    std::remove(yuv.c_str());
    if (status != 0)
        return pictures;
    const uint32_t w = movie.mWidth, h = movie.mHeight;
    const size_t luma = size_t(w) * h, frame = luma * 3 / 2;
    for (size_t at = 0; at + frame <= bytes.size(); at += frame)
    {
        cPicture p;
        auto flip = [&](size_t offset, uint32_t pw, uint32_t ph, std::vector<uint8_t>& plane) {
            for (uint32_t y = 0; y < ph; ++y)
            {
                const uint8_t* row = bytes.data() + at + offset + size_t(ph - 1 - y) * pw;
                plane.insert(plane.end(), row, row + pw);
            }
        };
        flip(0, w, h, p.mY);
        flip(luma, w / 2, h / 2, p.mU);
        flip(luma + luma / 4, w / 2, h / 2, p.mV);
        pictures.push_back(std::move(p));
    }
    return pictures;
}

} // namespace MovieSample
