// Fuzz target: any bytes as a binary layout stream, read into objects of the framework's
// registered classes.
#include "ui/windows/core/LayoutStreamReader.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/LayoutGraph.h"
#include "ui/controls/framework/WindowManager.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Zo::ClassFactoryRegistry registry;
    static const bool registered = [] {
        Zo::SetClassFactoryRegistry(&registry);
        return Zo::AxlWin::RegisterCoreClasses();
    }();
    (void)registered;
    Zo::IO::MemoryStream stream(const_cast<uint8_t*>(data), uint32_t(size), false);
    stream.AddRef();
    Zo::AxlWin::LayoutGraph graph;
    Zo::AxlWin::ReadLayoutStream(&stream, &graph);
    graph.Clear();
    return 0;
}
