/*
 * Parses one console line, then starts a recording or stops what is running. The constructor gives
 * mArgs the addresses of mpName and of fields in mParams, so Parse fills these members directly.
 * ParseLine then combines them with the presence mask and calls the movie manager.
 */
#include "sharing/movie/MovieCommand.h"

#include "sharing/movie/MovieManager.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <string>

namespace Movie {


cMovieCommand::cMovieCommand(cMovieManager& movies) : mMovies(movies), mParams(DefaultRecordParams())
{
    // The number before a flag's help text is its bit in the presence mask and must match the
    // kOption constants: -noUI has 4, tested as 1 << 4.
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
    // The properties go in before Parse, so that options typed on the line overwrite them.
    cMovieManager::ApplyRecordingProperties(&AppPropertyList(), mParams);
    mArgs.Parse(line, mpParser);
    const uint32_t options = mArgs.GetPresenceMask();
    if (options & kOptionRecord) {
        // The UI flag is set by its option, while the other two are cleared by theirs: "-record a
        // -noUI" gives mFlags 1, 1, 1.
        mParams.mFlags[2] = (options & kOptionNoCrop) ? 0 : 1;
        mParams.mFlags[0] = (options & kOptionNoAudio) ? 0 : 1;
        mParams.mFlags[1] = (options & kOptionNoUI) ? 1 : 0;
        const std::u16string name = ConvertToString16(mpName ? mpName : "");
        mMovies.StartRecording(name.c_str(), mParams);
        return;
    }
    // Reached without -record, even when other options are given. The name is printed before the
    // stop, while there is still a recording to name.
    if (const char16_t* recording = mMovies.GetRecordingFileName()) {
        LineScript::PrintToConsoleOutput(mpParser, "Stopped recording movie '%s'\n", ConvertToString8(recording).c_str());
        mMovies.StopRecordingNow();
    }
    if (mMovies.IsPlaying()) {
        mMovies.Stop();
        LineScript::PrintToConsoleOutput(mpParser, "Stopped playing movie\n");
    }
}

} // namespace Movie
