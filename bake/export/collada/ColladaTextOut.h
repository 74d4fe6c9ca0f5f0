#pragma once
// The document's text on its way to a stream: fixed pieces and printf-formatted pieces are
// gathered in a 64 KB block that is written through the stream whenever it fills, and at the
// end. A formatted piece is built in a 768-byte buffer on the stack; a longer one in a
// buffer grown by doubling, up to 1,000,000 characters (a longer piece is cut there).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zo::IO {
class IStream;
}

namespace BakeExport {

class cColladaTextOut
{
public:
    static constexpr size_t kStackPiece = 768;
    static constexpr size_t kLongestPiece = 1'000'000;

    explicit cColladaTextOut(Zo::IO::IStream* stream);
    ~cColladaTextOut();
    cColladaTextOut(const cColladaTextOut&) = delete;
    cColladaTextOut& operator=(const cColladaTextOut&) = delete;

    // The bytes as they stand.
    void Write(std::string_view text);
    // The text and a line feed.
    void Line(std::string_view text);
    // A printf-formatted piece.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Hands the gathered text to the stream.
    void Flush();

    // The value itself when finite, else 0: the document's numbers are always numbers.
    static double Finite(float value);

private:
    Zo::IO::IStream* mpStream;
    std::string mBlock;
};

} // namespace BakeExport
