// Reading a 1,000-object layout document into live objects, beside a plain Expat parse of the
// same text (the reference: the cost of the XML alone).
#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>
#include <vector>

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/XmlLayoutReader.h"
#include "ui/controls/framework/testing/LayoutFakes.h"

namespace {

using namespace Zo::AxlWin;

// The same generated text goes through the layout reader and through bare Expat, and both report
// bytes per second, so the gap between them is the cost of building objects. The text is made once
// and holds a root, 1,000 objects and four properties in each, 5,001 elements in all. The last
// property links object i to i % 1000 + 1: object 1 points to 2 and object 1000 back to 1. The
// links therefore form a closed ring, which the reader benchmark has to open after each pass.
const std::string& Document()
{
    static const std::string text = [] {
        std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<graph>\n";
        for (int i = 1; i <= 1000; ++i)
        {
            doc += "<object clsid=\"0x4E7E0001\" id=\"" + std::to_string(i) + "\">";
            doc += "<prop propid=\"0x2E000001\" type=\"int32\" value=\"" + std::to_string(i) + "\"/>";
            doc += "<prop propid=\"0x2E000007\" type=\"rect\" value=\"1,2,30,40\"/>";
            doc += "<prop propid=\"0x2E000009\" type=\"string\" value=\"caption\"/>";
            doc += "<prop propid=\"0x2E00000A\" type=\"object\" value=\"" + std::to_string(i % 1000 + 1) + "\"/>";
            doc += "</object>\n";
        }
        return doc + "</graph>\n";
    }();
    return text;
}

void ReadLayoutDocument(benchmark::State& state)
{
    static Zo::ClassFactoryRegistry registry;
    // The static initialiser runs once, however often the library calls this function, and the
    // static registry outlives each call that uses it.
    static const bool ready = [] {
        Zo::SetClassFactoryRegistry(&registry);
        Testing::RegisterTestClasses();
        return true;
    }();
    (void)ready;
    const std::string& text = Document();
    const std::vector<ISerializationProvider*> providers;
    for (auto _ : state)
    {
        Testing::cFakeGraph graph;
        auto* stream = new Zo::IO::MemoryStream(const_cast<char*>(text.data()), uint32_t(text.size()), true, false);
        stream->AddRef();
        benchmark::DoNotOptimize(ReadXmlLayout(stream, u"bench", &graph, providers, nullptr, 0));
        stream->Release();
        // The references form a ring: break it before the graph lets go.
        for (Zo::IClassObject* object : graph.mObjects)
        {
            // The cast is unchecked and relies on every object in the document having the same
            // clsid.
            auto* widget = static_cast<Testing::cTestWidget*>(static_cast<ISerializable*>(object));
            if (Zo::IClassObject* child = widget->mFields.mpChild)
            {
                // Cleared before Release, so nothing that Release sets off can find the old
                // pointer through this widget.
                widget->mFields.mpChild = nullptr;
                child->Release();
            }
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ReadLayoutDocument)->Unit(benchmark::kMillisecond);

void OnStart(void* user, const XML_Char*, const XML_Char**) { ++*static_cast<int*>(user); }

void PlainExpatParse(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state)
    {
        // A parser that has been given its final chunk cannot take another document as it stands,
        // so each pass makes a new one.
        XML_Parser parser = XML_ParserCreate(nullptr);
        int elements = 0;
        XML_SetUserData(parser, &elements);
        XML_SetStartElementHandler(parser, &OnStart);
        // The last argument, 1, marks this as the final chunk, so Expat also checks that the
        // document is complete.
        benchmark::DoNotOptimize(XML_Parse(parser, text.data(), int(text.size()), 1));
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(PlainExpatParse)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
