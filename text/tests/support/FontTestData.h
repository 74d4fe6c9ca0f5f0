#pragma once
// Font texts and streams for the font tests, written out by hand.

#include "Core/AxlKernel/io/MemoryStream.h"

#include <deque>
#include <string>

namespace ZoTextTest {

// A .bmpFont text of one family with the given extra lines.
inline std::string BmpText(const std::string& family, const std::string& extra = "")
{
    return "Family: " + family + "\r\nSize: 12\r\nWeight: 400\r\nAscent: 10\r\nBaseline: 9\r\nDescent: -3\r\n" +
           "GlyphMetricsMap: 2 65 0 10 20 8.0 12.0 1.0 11.0 9.0, 66 0 30 20 7.0 12.0 1.0 11.0 8.0\r\n" +
           "CharMapSet: 2 65 65, 66 66\r\n" + extra;
}

// Memory streams over texts kept alive by the holder; each stream carries one reference.
class Streams
{
public:
    ~Streams()
    {
        for (Zo::IO::IStream* stream : mStreams)
            stream->Release();
    }
    Zo::IO::IStream* Make(const std::string& text)
    {
        mTexts.push_back(text);
        std::string& kept = mTexts.back();
        auto* stream = new Zo::IO::MemoryStream(kept.data(), uint32_t(kept.size()), true, false);
        stream->AddRef();
        mStreams.push_back(stream);
        return stream;
    }

private:
    std::deque<std::string> mTexts;
    std::deque<Zo::IO::IStream*> mStreams;
};

} // namespace ZoTextTest
