// The editor's model files: writing and reading a 1,024-block binary model (run-length coded)
// beside zlib's compress2/uncompress at level 1 over the same record bytes (the counters give
// both coded sizes), and reading a 256-block XML model beside the narrow Expat parsing the
// same document without handlers (the floor of any Expat-based reader).

#include "editor/model/files/BinaryModelFile.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/XmlModelFile.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <zlib.h>

#include <string>
#include <vector>

using namespace ModelRecordField;

namespace {

// A model of count blocks as the editor saves them: mostly zero, a few set fields per block.
cEditorModelData* MakeModel(uint32_t count)
{
    // The model is returned with one reference held, which the caller gives back with Release once
    // it is done.
    cEditorModelData* data = new cEditorModelData();
    data->AddRef();
    data->mHeader.SetU32(kModelType, 0x9EA3031A);
    data->mBlocks.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        ModelBlockRecord& block = data->mBlocks[i];
        InitNewBlockRecord(block);
        // The group ids cycle through seven values, 0x40606000 to 0x4060C000, while the instance
        // id below differs for every block.
        block.SetU32(kBlockGroupId, 0x40606000 + (i % 7) * 0x1000);
        block.SetU32(kBlockInstanceId, 0x7B1C0000 + i);
        // The parents form a binary tree: blocks 1 and 2 hang from block 0, blocks 3 and 4 from
        // block 1. Block 0 is a case of its own because i is unsigned, so i - 1 would wrap round
        // instead of giving -1.
        block.SetI32(kParentIndex, i == 0 ? -1 : int32_t((i - 1) / 2));
        block.SetF32(kScale, 1.0f + float(i % 5) * 0.1f);
        block.SetF32(kPosition, float(i) * 0.01f);
        // Field offsets count bytes, so + 8 is the third float of the position; the second keeps
        // what InitNewBlockRecord left there.
        block.SetF32(kPosition + 8, 0.5f);
        for (uint32_t row = 0; row < 3; ++row)
            block.SetF32(kOrientation + 16 * row, 1.0f);
        // Two handles are in use, and their weights 0.25 and 0.75 add up to 1.
        block.SetU32(kHandleCount, 2);
        block.SetF32(kHandleWeights, 0.25f);
        block.SetF32(kHandleWeights + 4, 0.75f);
    }
    return data;
}

// Holds one reference to a memory stream for the length of a scope, so a benchmark can open a
// fresh stream in each iteration without releasing it by hand.
struct Stream
{
    Stream() : mStream(new Zo::IO::MemoryStream())
    {
        mStream->AddRef();
        // The stream starts without a buffer, so it has to be resizable for the writers to have
        // room.
        mStream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    }
    // The const_cast only satisfies the constructor's parameter type. The read benchmarks pass the
    // same bytes in each iteration, so nothing may write through this stream.
    Stream(const void* data, uint32_t size)
        : mStream(new Zo::IO::MemoryStream(const_cast<void*>(data), size, true, false))
    {
        mStream->AddRef();
    }
    ~Stream() { mStream->Release(); }
    Zo::IO::MemoryStream* mStream;
};

void BM_BinaryModelWrite1024(benchmark::State& state)
{
    cEditorModelData* data = MakeModel(1024);
    uint32_t size = 0;
    for (auto _ : state)
    {
        Stream out;
        benchmark::DoNotOptimize(WriteBinaryModel(out.mStream, data));
        // The size is taken inside the loop because the stream ends with the iteration. The same
        // model is written each time, so the last value stands for all of them.
        size = out.mStream->GetSize();
    }
    state.counters["coded_bytes"] = double(size);
    // Throughput is counted in uncoded record bytes, 1024 * 480 = 491,520 per iteration, and not
    // in the smaller coded size. The 128 header bytes are left out here, while the zlib benchmarks
    // count them.
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 480);
    data->Release();
}
BENCHMARK(BM_BinaryModelWrite1024);

void BM_BinaryModelRead1024(benchmark::State& state)
{
    cEditorModelData* data = MakeModel(1024);
    Stream out;
    WriteBinaryModel(out.mStream, data);
    const std::vector<uint8_t> bytes(static_cast<uint8_t*>(out.mStream->GetData()),
                                     static_cast<uint8_t*>(out.mStream->GetData()) + out.mStream->GetSize());
    // One model receives every read, so creating it stays out of the timing. From the second
    // iteration on, the reader is given a model that has been read into before.
    cEditorModelData* back = new cEditorModelData();
    back->AddRef();
    for (auto _ : state)
    {
        Stream in(bytes.data(), uint32_t(bytes.size()));
        benchmark::DoNotOptimize(ReadBinaryModel(in.mStream, back));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 480);
    back->Release();
    data->Release();
}
BENCHMARK(BM_BinaryModelRead1024);

// Joins the header's 128 bytes and the 480 bytes of each block in order, without any coding. For
// 1,024 blocks that makes 128 + 491,520 = 491,648 bytes.
std::vector<uint8_t> RecordBytes(const cEditorModelData& data)
{
    std::vector<uint8_t> bytes(data.mHeader.mBytes, data.mHeader.mBytes + 128);
    for (const ModelBlockRecord& block : data.mBlocks)
        bytes.insert(bytes.end(), block.mBytes, block.mBytes + 480);
    return bytes;
}

void BM_ZlibLevel1Compress1024(benchmark::State& state)
{
    cEditorModelData* data = MakeModel(1024);
    const std::vector<uint8_t> bytes = RecordBytes(*data);
    // compressBound gives the worst-case coded size, so compress2 cannot run out of room.
    std::vector<uint8_t> out(compressBound(uLong(bytes.size())));
    uLongf size = 0;
    for (auto _ : state)
    {
        // compress2 reads size as the room available and overwrites it with the coded length.
        // Without this reset the next iteration would be offered only the previous coded length.
        size = uLongf(out.size());
        benchmark::DoNotOptimize(compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), 1));
    }
    state.counters["coded_bytes"] = double(size);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    data->Release();
}
BENCHMARK(BM_ZlibLevel1Compress1024);

void BM_ZlibLevel1Uncompress1024(benchmark::State& state)
{
    cEditorModelData* data = MakeModel(1024);
    const std::vector<uint8_t> bytes = RecordBytes(*data);
    std::vector<uint8_t> packed(compressBound(uLong(bytes.size())));
    uLongf packedSize = uLongf(packed.size());
    // Packing happens once before the loop, so only the unpacking is timed.
    compress2(packed.data(), &packedSize, bytes.data(), uLong(bytes.size()), 1);
    std::vector<uint8_t> out(bytes.size());
    for (auto _ : state)
    {
        // As with compress2, the size is both capacity and result, so it starts from the full
        // buffer in each iteration.
        uLongf size = uLongf(out.size());
        benchmark::DoNotOptimize(uncompress(out.data(), &size, packed.data(), packedSize));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    data->Release();
}
BENCHMARK(BM_ZlibLevel1Uncompress1024);

// Builds the document on the first call and returns the same string afterwards, so both XML
// benchmarks parse identical text and neither times the writing.
const std::string& XmlModel256()
{
    static const std::string text = [] {
        cEditorModelData* data = MakeModel(256);
        Stream out;
        WriteXmlModel(out.mStream, data, 0x2B978C46);
        data->Release();
        return std::string(static_cast<const char*>(out.mStream->GetData()), out.mStream->GetSize());
    }();
    return text;
}

void BM_XmlModelRead256(benchmark::State& state)
{
    const std::string& text = XmlModel256();
    cEditorModelData* back = new cEditorModelData();
    back->AddRef();
    for (auto _ : state)
    {
        Stream in(text.data(), uint32_t(text.size()));
        // A failed read marks the run as an error in the report, so the time of a reader that gave
        // up early is not taken for a result.
        if (!ReadXmlModel(in.mStream, back, 0x2B978C46))
            state.SkipWithError("the written model does not read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    back->Release();
}
BENCHMARK(BM_XmlModelRead256);

void BM_ExpatWithoutHandlers256(benchmark::State& state)
{
    const std::string& text = XmlModel256();
    for (auto _ : state)
    {
        // Once a parser has been given its final chunk it takes no more input, so each document
        // gets a new one, and its creation and release are part of the time.
        XML_Parser parser = XML_ParserCreate(nullptr);
        for (size_t at = 0; at < text.size(); at += 512)
        {
            const size_t n = std::min<size_t>(512, text.size() - at);
            // The last argument marks the final chunk. A text of 1,300 bytes goes in as 512, 512
            // and 276, and only the third call has at + n equal to the size.
            XML_Parse(parser, text.data() + at, int(n), at + n == text.size());
        }
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ExpatWithoutHandlers256);

} // namespace

BENCHMARK_MAIN();
