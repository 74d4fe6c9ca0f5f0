/*
 * Gathers document text in memory and passes it to a stream in large blocks. The writing methods
 * append to one shared block, which is flushed once it reaches its limit and again on destruction,
 * so this object must be destroyed or flushed before the stream is closed.
 */
#include "bake/export/collada/ColladaTextOut.h"

#include "Core/AxlKernel/io/IStream.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace BakeExport {

namespace {
constexpr size_t kBlockSize = 64 * 1024;
}

cColladaTextOut::cColladaTextOut(Zo::IO::IStream* stream) : mpStream(stream)
{
    // The extra room lets a short piece carry the block past its limit without a reallocation.
    mBlock.reserve(kBlockSize + kStackPiece);
}

cColladaTextOut::~cColladaTextOut()
{
    Flush();
}

void cColladaTextOut::Write(std::string_view text)
{
    mBlock.append(text);
    if (mBlock.size() >= kBlockSize)
        Flush();
}

void cColladaTextOut::Line(std::string_view text)
{
    mBlock.append(text);
    mBlock.push_back('\n');
    if (mBlock.size() >= kBlockSize)
        Flush();
}

void cColladaTextOut::Format(const char* format, ...)
{
    char stackPiece[kStackPiece];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(stackPiece, sizeof stackPiece, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    if (size_t(length) < sizeof stackPiece)
    {
        Write(std::string_view(stackPiece, size_t(length)));
        return;
    }
    size_t capacity = sizeof stackPiece;
    // A length of 800 grows the buffer from 768 to 1536, which leaves room for the terminator.
    while (capacity <= size_t(length) && capacity < kLongestPiece)
        capacity = std::min(capacity * 2, kLongestPiece + 1);
    std::vector<char> longPiece(capacity);
    // The first formatting pass consumed the arguments, so they are started again.
    va_start(arguments, format);
    std::vsnprintf(longPiece.data(), capacity, format, arguments);
    va_end(arguments);
    Write(std::string_view(longPiece.data(), std::min(size_t(length), capacity - 1)));
}

void cColladaTextOut::Flush()
{
    // Without a stream the text is simply dropped.
    if (mpStream && !mBlock.empty())
        mpStream->Write(mBlock.data(), uint32_t(mBlock.size()));
    mBlock.clear();
}

double cColladaTextOut::Finite(float value)
{
    return std::isfinite(value) ? double(value) + 0.0 : 0.0; // + 0.0: a negative zero prints as 0
}

} // namespace BakeExport
