// Fuzz target: a stored replay, plain or zlib-compressed, read into a replay state; every
// record it keeps and every deck slot is then walked. The game client's playback then opens
// the same bytes and reports what it read, or why it refused them.
#include "ai/replay/ReplayPlayback.h"
#include "ai/replay/ReplayState.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    auto* stream = new Zo::IO::MemoryStream();
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (size)
        stream->Write(data, uint32_t(size));
    stream->SetPosition(0);
    const uint32_t words[3] = {};
    Navigation::cReplayState* state = Navigation::cReplayState::Create(nullptr, nullptr, 0, words, false);
    if (state->Load(*stream) >= 0) {
        size_t bytes = 0;
        for (const Navigation::cReplayRecord& record : state->GetRecords())
            for (const Navigation::cReplayEvent& event : record.mEvents)
                bytes += event.mPayload.size();
        (void)bytes;
        (void)state->ListDeckSlots();
    }
    state->Release();
    stream->SetPosition(0);
    Navigation::cReplayPlaybackFactory factory;
    IReplayPlayback* playback = factory.CreatePlayback();
    if (playback->Open(stream) >= 0) {
        std::vector<IReplayPlayback::cCreatureContent> contents;
        playback->ListCreatureContents(contents);
        (void)(playback->CountRecords() + playback->CountPlayers() + playback->GetLevelId());
        (void)playback->WasCutShort();
    } else {
        (void)std::strlen(playback->GetRefusal());
    }
    playback->Destroy();
    stream->Release();
    return 0;
}
