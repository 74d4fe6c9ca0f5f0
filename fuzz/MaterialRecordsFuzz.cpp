// Material package records from data: the first byte picks the reader (shader record,
// fragment record, material list, material-reference list, pipeline record framing with a
// one-text body); reading any bytes stays inside
// them, and what a whole read writes reads back and writes the same bytes again.
#include "graphics/core/materials/MaterialRecords.h"
#include "graphics/core/materials/MaterialStreams.h"
#include "graphics/core/materials/PipelineRecord.h"
#include "graphics/core/materials/ShaderFragments.h"
#include "graphics/core/materials/ShaderLibrary.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A growable memory stream that serves both as a source filled with given bytes and, built with a
// null pointer and size 0, as an empty target for a writer.
class cStream
{
public:
    cStream(const void* data, size_t size)
    {
        // Must come before the write, since the stream starts without storage and has to grow to
        // take the bytes.
        mStream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        if (size != 0)
            mStream.Write(data, uint32_t(size));
        // Writing leaves the position at the end; readers have to start at the first byte.
        mStream.SetPosition(0);
    }
    Zo::IO::MemoryStream* Get() { return &mStream; }
    std::string Bytes()
    {
        const char* data = static_cast<const char*>(mStream.GetData());
        // A stream that nothing was written to may have no storage, which counts as an empty
        // string.
        return data ? std::string(data, mStream.GetSize()) : std::string();
    }

private:
    Zo::IO::MemoryStream mStream;
};

// Writes value, reads the bytes into a fresh value and writes that: both writes agree.
template <typename T, typename Read, typename Write>
void RoundTrip(T& value, Read read, Write write)
{
    // The two writes are compared with each other and not with the fuzz input, which may hold
    // bytes after the record that the reader never takes. A failed write, a refused second read or
    // differing bytes each abort.
    cStream first(nullptr, 0);
    if (!write(value, first.Get()))
        std::abort();
    const std::string bytes = first.Bytes();
    // A fresh object, so nothing left over from the first read can hide a field that the writer
    // drops.
    auto again = std::make_unique<T>();
    cStream in(bytes.data(), bytes.size());
    if (!read(*again, in.Get()))
        std::abort();
    cStream second(nullptr, 0);
    if (!write(*again, second.Get()) || second.Bytes() != bytes)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte is the selector, so a single byte is valid input and gives the reader an
    // empty stream.
    if (size < 1 || size > 200000)
        return 0;
    cStream in(data + 1, size - 1);
    using namespace Materials;
    // The remainder picks the reader: a first byte of 7 gives 2, the material list. Changing the
    // divisor or the case order gives saved inputs a different meaning.
    switch (data[0] % 5)
    {
    case 0:
    {
        auto read = [](cShaderLibrary& l, Zo::IO::IStream* s) { return l.Read(s); };
        auto write = [](const cShaderLibrary& l, Zo::IO::IStream* s) { return l.Write(s); };
        cShaderLibrary library;
        // A refused read is a normal outcome and ends the run; only a record read whole has to
        // survive the round trip.
        if (read(library, in.Get()))
            RoundTrip(library, read, write);
        break;
    }
    case 1:
    {
        auto read = [](cShaderFragments& f, Zo::IO::IStream* s) { return f.Read(s); };
        auto write = [](const cShaderFragments& f, Zo::IO::IStream* s) { return f.Write(s); };
        auto fragments = std::make_unique<cShaderFragments>();
        if (read(*fragments, in.Get()))
            RoundTrip(*fragments, read, write);
        break;
    }
    case 2:
    {
        using tList = std::vector<cMaterialBlock>;
        auto read = [](tList& l, Zo::IO::IStream* s) { return ReadMaterialList(s, l); };
        auto write = [](const tList& l, Zo::IO::IStream* s) { return WriteMaterialList(s, l); };
        tList list;
        if (read(list, in.Get()))
            RoundTrip(list, read, write);
        break;
    }
    case 3:
    {
        using tList = std::vector<cMaterialReference>;
        auto read = [](tList& l, Zo::IO::IStream* s) { return ReadMaterialReferences(s, l); };
        auto write = [](const tList& l, Zo::IO::IStream* s) { return WriteMaterialReferences(s, l); };
        tList list;
        if (read(list, in.Get()))
            RoundTrip(list, read, write);
        break;
    }
    default:
    {
        // Remainder 4 lands here. The callback ignores the number it is handed and reads one text
        // as the body, its result telling the record reader whether the body was accepted. Nothing
        // is written back in this case.
        ReadPipelineRecord(in.Get(), [](uint32_t, Zo::IO::IStream* s) {
            std::string body;
            return MaterialStreams::ReadText(s, body);
        });
        break;
    }
    }
    return 0;
}
