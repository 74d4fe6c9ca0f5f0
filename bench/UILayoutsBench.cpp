// A 2,000-window binary layout read into live windows, beside making the same windows and
// setting their properties directly through the framework; compiling the layout's XML text,
// beside the token reader alone on that text.
#include "ui/windows/layouts/LayoutStreamReader.h"
#include "ui/windows/layouts/LayoutXmlCompiler.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "app/script/xml/TokenIOContext.h"
#include "app/script/xml/TokenStream.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/controls/framework/LayoutGraph.h"
#include "ui/windows/testing/CoreClassRegistry.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Generates the XML for a row of windows and takes it through two stages: text to tokens, then
// tokens to a binary layout. The reading benchmark does both stages once before its loop and times
// only the binary read, while the compiling benchmark repeats both in each iteration. Subtracting
// the token reader's time from the compiler's leaves roughly the cost of the second stage.
constexpr int kWindows = 2000;

void Install()
{
    UIWindowsTesting::InstallCoreClassRegistry();
}

// Window i gets the values i + 1 and the rectangle i,0,10,10. MakeWindowsDirectly sets the same
// numbers, so a change here has to be made there too.
std::string LayoutXml()
{
    std::string xml = "<graph>";
    for (int i = 0; i < kWindows; ++i)
        xml += "<object clsid=\"0x4EC1B8D8\"><prop propid=\"0xEEC1B001\" type=\"uint32\" value=\"" +
               std::to_string(i + 1) + "\"/><prop propid=\"0xEEC1B005\" type=\"rectf\" value=\"" + std::to_string(i) +
               ",0,10,10\"/></object>";
    return xml + "</graph>";
}

// The stream is local and ends with this call, but the context belongs to the caller. Each caller
// keeps it in the same scope as the tokens, until it has finished with them.
bool Tokens(const std::string& xml, Zo::Xml::cTokenIOContext& context, Zo::Xml::cXmlToken*& tokens)
{
    Zo::IO::MemoryStream stream(const_cast<char*>(xml.data()), uint32_t(xml.size()), false);
    stream.AddRef();
    return Zo::Xml::ReadTokenStream(&stream, tokens, Zo::Xml::kTokenReadSkipBlankText, context);
}

// A failure in either stage gives an empty vector, never a partly written layout.
std::vector<uint8_t> LayoutStream()
{
    Zo::Xml::cTokenIOContext context;
    Zo::Xml::cXmlToken* tokens = nullptr;
    std::vector<uint8_t> bytes;
    if (!Tokens(LayoutXml(), context, tokens) || !Zo::AxlWin::CompileLayoutXml(tokens, bytes))
        bytes.clear();
    return bytes;
}

void ReadBinaryLayout(benchmark::State& state)
{
    Install();
    std::vector<uint8_t> bytes = LayoutStream();
    for (auto _ : state)
    {
        Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), false);
        stream.AddRef();
        Zo::AxlWin::LayoutGraph graph;
        const bool ok = Zo::AxlWin::ReadLayoutStream(&stream, &graph);
        benchmark::DoNotOptimize(ok);
        // Clearing is inside the timed loop, to match the direct version, which also releases its
        // windows there.
        graph.Clear();
    }
}
BENCHMARK(ReadBinaryLayout)->Unit(benchmark::kMillisecond);

void MakeWindowsDirectly(benchmark::State& state)
{
    Install();
    for (auto _ : state)
    {
        std::vector<Zo::AxlWin::IWindow*> windows;
        // Reserving up front keeps regrowth of the vector out of the comparison.
        windows.reserve(kWindows);
        for (int i = 0; i < kWindows; ++i)
        {
            auto* object = Zo::GetClassFactoryRegistry()->CreateObjectById(Zo::AxlWin::kCID_Window, nullptr);
            auto* window = static_cast<Zo::AxlWin::IWindow*>(object->AsInterface(Zo::AxlWin::kIID_IWindow));
            window->AddRef();
            window->SetControlID(uint32_t(i + 1));
            window->SetArea({float(i), 0.0f, 10.0f, 10.0f});
            windows.push_back(window);
        }
        // Released only once all 2,000 exist, so the whole set is alive together.
        for (Zo::AxlWin::IWindow* window : windows)
            window->Release();
    }
}
BENCHMARK(MakeWindowsDirectly)->Unit(benchmark::kMillisecond);

void CompileLayoutText(benchmark::State& state)
{
    const std::string xml = LayoutXml();
    for (auto _ : state)
    {
        Zo::Xml::cTokenIOContext context;
        Zo::Xml::cXmlToken* tokens = nullptr;
        std::vector<uint8_t> bytes;
        // The compiler runs only if the tokens were read, so it never sees the null pointer set
        // above.
        const bool ok = Tokens(xml, context, tokens) && Zo::AxlWin::CompileLayoutXml(tokens, bytes);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(CompileLayoutText)->Unit(benchmark::kMillisecond);

void TokenReaderAlone(benchmark::State& state)
{
    const std::string xml = LayoutXml();
    for (auto _ : state)
    {
        Zo::Xml::cTokenIOContext context;
        Zo::Xml::cXmlToken* tokens = nullptr;
        const bool ok = Tokens(xml, context, tokens);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(TokenReaderAlone)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
