// The web API reply reader on a part-list reply of 1,000 parts (about 1 MiB) written in 4 KiB
// chunks, as the HTTP client writes it, then walked part by part; beside it Expat alone with
// empty handlers on the same bytes and chunks (the floor any tree-building reader stands on).

#include "web/api/WebApiReplyValues.h"
#include "web/api/WebApiXmlReader.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

namespace {

// Built once, before either timing loop, and read by both benchmarks.
const std::string& PartListReply()
{
    static const std::string text = [] {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response><stat>ok</stat><parts>";
        // The filler makes up 820 of the roughly 1,107 bytes of a part, so 1,000 parts come to
        // about 1.06 MiB, mostly character data.
        const std::string blurb(820, 'x');
        for (int i = 0; i < 1000; ++i) {
            // The ids start at 1,000,000,000,000, beyond 32 bits, so reading them takes the 64-bit
            // path of the sum below.
            out += "<part><id>" + std::to_string(1000000000000LL + i) + "</id><rigblock_asset_id>" +
                   std::to_string(0x0A000000 + i) + "</rigblock_asset_id><prefix_asset_id>0</prefix_asset_id>"
                   "<status>1</status><usage>3</usage><cost>250</cost><level>12</level><rarity>2</rarity>"
                   "<market_status>owned</market_status><flair>false</flair><description>" + blurb +
                   "</description></part>";
        }
        out += "</parts></response>";
        return out;
    }();
    return text;
}

constexpr size_t kChunk = 4096;

void BM_WebApiXmlReaderPartList(benchmark::State& state)
{
    const std::string& text = PartListReply();
    int64_t sum = 0;
    for (auto _ : state) {
        auto* reader = new cWebApiXmlReader();
        reader->AddRef();
        reader->Open();
        for (size_t at = 0; at < text.size(); at += kChunk) {
            // The last chunk is only what remains. Chunks are cut without regard to markup, so a
            // tag or a value can be split between two writes and the reader has to carry it over.
            const size_t size = std::min(kChunk, text.size() - at);
            reader->Write(text.data() + at, static_cast<uint32_t>(size));
        }
        reader->Close();
        // The nodes are references reached through the reader, so the walk has to end before
        // Release.
        cWebApiXmlNode& parts = reader->Root().GetChild("response").GetChild("parts");
        for (size_t i = 0; i < parts.ChildCount(); ++i) {
            cWebApiXmlNode& part = parts.ChildAt(i);
            sum += ReadWebApiInteger(part.GetChild("id")) + ReadWebApiSmallInteger(part.GetChild("cost"));
            sum += ReadWebApiFlag(part.GetChild("flair"), "true", true) ? 1 : 0;
        }
        reader->Release();
    }
    // Handing over the sum keeps the compiler from dropping the value reads as unused work.
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_WebApiXmlReaderPartList)->Iterations(1);

void BM_ExpatAlonePartList(benchmark::State& state)
{
    const std::string& text = PartListReply();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        // Even empty handlers make Expat deliver each element and text run, so the cost of the
        // callbacks is part of the floor.
        XML_SetElementHandler(parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
        for (size_t at = 0; at < text.size(); at += kChunk) {
            const size_t size = std::min(kChunk, text.size() - at);
            XML_Parse(parser, text.data() + at, static_cast<int>(size), 0);
        }
        // The empty final call tells Expat that the document has ended; the calls in the loop all
        // pass 0 for "final", even for the last chunk.
        XML_Parse(parser, nullptr, 0, 1);
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ExpatAlonePartList)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
