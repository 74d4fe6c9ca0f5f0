/*
 * Writes played frames to a WAV file whose length is known only at the end. Open builds the header
 * in memory with both sizes at 0, Append counts the bytes that reached the file, and Close goes
 * back and fills in the sizes from that count.
 */
#include "compat/dsound/WavSink.h"

#include "compat/dsound/dsound.h"

#include <vector>

namespace compat::dsound {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// Leaves the file position just after the patched field, so data appended later would land in the
// wrong place; Close calls it when writing is over. The shifts give little-endian bytes on any
// host.
void Patch32(std::FILE* file, long offset, uint32_t v)
{
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fseek(file, offset, SEEK_SET);
    std::fwrite(bytes, 1, 4, file);
}

} // namespace

bool cWavSink::Open(const std::string& path, uint16_t channels, uint32_t rate, uint16_t bitsPerSample,
                    uint32_t channelMask)
{
    Close();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool extensible = channels > 2;
    const uint16_t blockAlign = uint16_t(channels * (bitsPerSample / 8));
    std::vector<uint8_t> header;
    PutTag(header, "RIFF");
    Put32(header, 0);
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    Put32(header, extensible ? 40 : 16);
    Put16(header, extensible ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM);
    Put16(header, channels);
    Put32(header, rate);
    Put32(header, rate * blockAlign);
    Put16(header, blockAlign);
    Put16(header, bitsPerSample);
    if (extensible) {
        // The extension takes 22 bytes: 2 for the valid bits, 4 for the mask, 16 for the GUID.
        // With the 18 bytes up to here that makes the chunk's 40.
        Put16(header, 22);
        Put16(header, bitsPerSample);
        Put32(header, channelMask);
        const GUID& pcm = KSDATAFORMAT_SUBTYPE_PCM;
        Put32(header, pcm.Data1);
        Put16(header, pcm.Data2);
        Put16(header, pcm.Data3);
        header.insert(header.end(), pcm.Data4, pcm.Data4 + 8);
    }
    PutTag(header, "data");
    Put32(header, 0);
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
        std::fclose(file);
        return false;
    }
    mFile = file;
    mDataBytes = 0;
    mHeaderBytes = uint32_t(header.size());
    return true;
}

void cWavSink::Append(const uint8_t* data, size_t bytes)
{
    if (!mFile || bytes == 0)
        return;
    // A RIFF file stops at 4 GiB: what does not fit is dropped.
    const size_t room = size_t(0xFFFFFFFFu - mHeaderBytes - mDataBytes) & ~size_t(1);
    if (bytes > room)
        bytes = room;
    mDataBytes += uint32_t(std::fwrite(data, 1, bytes, mFile));
}

void cWavSink::Close()
{
    if (!mFile)
        return;
    // With a 44-byte header and 5760 data bytes this writes 5796, since the RIFF size leaves out
    // its first 8 bytes. The data size is the header's last field, here at offset 40.
    Patch32(mFile, 4, mHeaderBytes - 8 + mDataBytes);
    Patch32(mFile, long(mHeaderBytes) - 4, mDataBytes);
    std::fclose(mFile);
    mFile = nullptr;
}

} // namespace compat::dsound
