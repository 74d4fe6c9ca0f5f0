// Fuzz target: any bytes as a layout document (XML text or the token form) through the token
// reader and the layout compiler; a compiled stream is read back into the framework's classes.
#include "ui/windows/layouts/LayoutStreamReader.h"
#include "ui/windows/layouts/LayoutXmlCompiler.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/script/xml/TokenIOContext.h"
#include "app/script/xml/TokenStream.h"
#include "ui/controls/framework/LayoutGraph.h"
#include "ui/windows/testing/CoreClassRegistry.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIWindowsTesting::InstallCoreClassRegistry();
    Zo::IO::MemoryStream stream(const_cast<uint8_t*>(data), uint32_t(size), false);
    stream.AddRef();
    Zo::Xml::cTokenIOContext context;
    Zo::Xml::cXmlToken* tokens = nullptr;
    if (!Zo::Xml::ReadTokenStream(&stream, tokens, Zo::Xml::kTokenReadSkipBlankText, context))
        return 0;
    std::vector<uint8_t> compiled;
    std::string error;
    if (!Zo::AxlWin::CompileLayoutXml(tokens, compiled, &error))
        return 0;
    Zo::IO::MemoryStream binary(compiled.data(), uint32_t(compiled.size()), false);
    binary.AddRef();
    Zo::AxlWin::LayoutGraph graph;
    Zo::AxlWin::ReadLayoutStream(&binary, &graph);
    graph.Clear();
    return 0;
}
