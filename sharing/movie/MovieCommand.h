#pragma once
// cMovieCommand: the "movie" console command. "movie -record <name> [<seconds>]" starts a
// recording (App properties 0x0456F974-0x0456F97A over the defaults, the options over both);
// "movie" alone stops the recording (and a playing movie), saying so. The cheat manager's
// reference keeps the command; the movie object registers and unregisters it.

#include "sharing/IMovieManager.h"

#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandArgs.h"

namespace Movie {

class cMovieManager;

class cMovieCommand final : public LineScript::Command
{
public:
    static constexpr uint32_t kOptionRecord = 1u << 0;
    static constexpr uint32_t kOptionNoAudio = 1u << 3;
    static constexpr uint32_t kOptionNoUI = 1u << 4;
    static constexpr uint32_t kOptionNoCrop = 1u << 6;

    explicit cMovieCommand(cMovieManager& movies);

    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override;

private:
    cMovieManager& mMovies;
    LineScript::CommandArgs mArgs;
    cMovieCaptureSettings mParams;
    const char* mpName = nullptr;
};

} // namespace Movie
