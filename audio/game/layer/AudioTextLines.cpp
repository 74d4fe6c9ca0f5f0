/*
 * Reads the lines and the version header of audio texts, and opens a record by key so that a
 * callback can parse its stream.
 */
#include "audio/game/layer/AudioTextLines.h"

#include "audio/game/layer/IAudioResources.h"
#include "app/resources/IDatabase.h"
#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdlib>

namespace Audio
{

bool ReadAudioTextLine(Zo::IO::IStream* stream, char* line)
{
    return Zo::IO::ReadLine(stream, line, kAudioTextLineLength + 1) >= 0;
}

bool ReadAudioTextVersion(Zo::IO::IStream* stream)
{
    char line[kAudioTextLineLength + 1];
    if (!ReadAudioTextLine(stream, line))
        return false;
    char* end = nullptr;
    const long version = std::strtol(line, &end, 10);
    // end equals line when strtol found no number. Text after the number is accepted: "1 abc"
    // passes, "2" and an empty line fail.
    return end != line && version == 1;
}

bool ReadAudioRecord(const Zo::ResourceKey& key, bool (*read)(void* context, Zo::IO::IStream* stream), void* context)
{
    IAudioResources* resources = GetAudioResources();
    IDatabase* database = resources != nullptr ? resources->FindDatabase(key) : nullptr;
    IDatabaseRecord* record = nullptr;
    if (database == nullptr || !database->OpenRecord(key, &record, 1, 3, true, nullptr) || record == nullptr)
        return false;
    // The result is held back because the record must be closed and released whether or not the
    // read succeeded.
    const bool ok = read(context, record->GetStream());
    record->Close();
    record->Release();
    return ok;
}

} // namespace Audio
