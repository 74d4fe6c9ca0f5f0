// Fuzz target: any bytes as a binary layout stream, read into objects of the framework's
// registered classes.
#include "ui/windows/layouts/LayoutStreamReader.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "ui/controls/framework/LayoutGraph.h"
#include "ui/windows/testing/CoreClassRegistry.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIWindowsTesting::InstallCoreClassRegistry();
    Zo::IO::MemoryStream stream(const_cast<uint8_t*>(data), uint32_t(size), false);
    stream.AddRef();
    Zo::AxlWin::LayoutGraph graph;
    Zo::AxlWin::ReadLayoutStream(&stream, &graph);
    graph.Clear();
    return 0;
}
