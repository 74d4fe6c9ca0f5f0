// Reading a 10,000-string table, beside a plain Expat parse of the same document (the
// reference: the cost of the XML alone).
#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

#include "Core/AxlKernel/io/MemoryStream.h"
#include "ui/controls/framework/StringTableXml.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace {

using namespace Zo::AxlWin;

// Built once, on the first call, and shared, so both benchmarks read identical bytes. For i = 7
// the loop adds <String index="7">Text number 7 of the table</String>.
const std::string& Document()
{
    static const std::string text = [] {
        std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StringTable name=\"bench\">\n";
        for (int i = 0; i < 10000; ++i)
            doc += "<String index=\"" + std::to_string(i) + "\">Text number " + std::to_string(i) +
                   " of the table</String>\n";
        return doc + "</StringTable>\n";
    }();
    return text;
}

void ReadStringTable(benchmark::State& state)
{
    const std::string& text = Document();
    FactoryStringTableXml factory;
    for (auto _ : state)
    {
        // A new table each time, so that strings from earlier iterations do not pile up in it.
        auto* table = NewAllocated<StringTableXml>("bench", nullptr);
        table->AddRef();
        // The constructor takes a non-const pointer, hence the cast; the text is shared, so
        // nothing may write through it.
        auto* stream = new Zo::IO::MemoryStream(const_cast<char*>(text.data()), uint32_t(text.size()), true, false);
        stream->AddRef();
        benchmark::DoNotOptimize(factory.Read(stream, *table));
        stream->Release();
        table->Release();
    }
}
BENCHMARK(ReadStringTable)->Unit(benchmark::kMillisecond);

// Expat may deliver one run of text in several calls and does not terminate it, so the lengths are
// added up. Line breaks between elements count too.
void OnText(void* user, const XML_Char*, int length) { *static_cast<int*>(user) += length; }

void PlainExpatParse(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state)
    {
        int units = 0;
        // An Expat parser handles one document, so each iteration needs its own. The null encoding
        // leaves the choice to the document's declaration.
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &units);
        XML_SetCharacterDataHandler(parser, &OnText);
        // The final 1 marks this as the last piece, so the whole document is parsed in one call.
        benchmark::DoNotOptimize(XML_Parse(parser, text.data(), int(text.size()), 1));
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(units);
    }
}
BENCHMARK(PlainExpatParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
