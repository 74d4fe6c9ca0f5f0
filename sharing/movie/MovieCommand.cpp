#include "sharing/movie/MovieCommand.h"

#include "sharing/movie/MovieManager.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <string>

namespace Movie {

namespace {

std::u16string Utf16(const char* text)
{
    std::u16string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*s) {
        uint32_t c = *s++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        for (; extra > 0 && (*s & 0xC0) == 0x80; --extra)
            c = c << 6 | (*s++ & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::string Utf8(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text) {
        const uint32_t c = *text;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        else
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

cMovieCommand::cMovieCommand(cMovieManager& movies) : mMovies(movies), mParams(DefaultRecordParams())
{
    mArgs.Define("Movie cheat",
                 {"-record^ <name:cstring> [<time:float>]", 0, &mpName, &mParams.mMaxSeconds,
                  "Record movie. Either give a time, or run 'movie' again with no arguments to stop.",
                  "-size <width:int> <height:int>", &mParams.mWidth, &mParams.mHeight, "Set size for recorded movie",
                  "-quality <float>", &mParams.mQuality, "Set quality for recorded movie, 0-1",
                  "-fps <float>", &mParams.mFrameRate, "Set FPS for recorded movie",
                  "-noUI^", 4, "Don't record UI",
                  "-noAudio^", 3, "Don't record audio",
                  "-noCrop^", 6, "Don't crop capture size to be same aspect as source"});
}

const char* cMovieCommand::GetDescription(int32_t mode)
{
    return mArgs.GetHelp(cMovieManager::kCommandName, mode);
}

void cMovieCommand::ParseLine(LineScript::Line& line)
{
    mpName = nullptr;
    cMovieManager::ApplyRecordingProperties(&AppPropertyList(), mParams);
    mArgs.Parse(line, mpParser);
    const uint32_t options = mArgs.GetPresenceMask();
    if (options & kOptionRecord) {
        mParams.mFlags[2] = (options & kOptionNoCrop) ? 0 : 1;
        mParams.mFlags[0] = (options & kOptionNoAudio) ? 0 : 1;
        mParams.mFlags[1] = (options & kOptionNoUI) ? 1 : 0;
        const std::u16string name = Utf16(mpName);
        mMovies.StartRecording(name.c_str(), mParams);
        return;
    }
    if (const char16_t* recording = mMovies.GetRecordingFileName()) {
        LineScript::PrintToConsoleOutput(mpParser, "Stopped recording movie '%s'\n", Utf8(recording).c_str());
        mMovies.StopRecordingNow();
    }
    if (mMovies.IsPlaying()) {
        mMovies.Stop();
        LineScript::PrintToConsoleOutput(mpParser, "Stopped playing movie\n");
    }
}

} // namespace Movie
