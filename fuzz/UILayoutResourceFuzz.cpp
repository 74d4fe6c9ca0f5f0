// Fuzz target: the first byte picks a stored form of a layout record (binary stream, XML token
// form, XML text), the rest is the record; the layout factory builds the resource from it and
// a made resource's stream is read into the framework's classes.
#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/layouts/LayoutStreamReader.h"
#include "ui/windows/testing/UIRootFakes.h"

#include "ui/controls/framework/LayoutGraph.h"
#include "ui/windows/testing/CoreClassRegistry.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIWindowsTesting::InstallCoreClassRegistry();
    if (size == 0)
        return 0;
    using namespace Zo::AxlWin;
    const uint32_t forms[3] = {kLayoutBinaryType, kLayoutTokenType, kLayoutXmlType};
    const Zo::ResourceKey key{1, forms[data[0] % 3], 0x40464200u};
    UIWindowsTesting::cMemoryDatabase database;
    auto* record = new UIWindowsTesting::cMemoryRecord(&database, key, std::vector<uint8_t>(data + 1, data + size));
    auto* factory = new OVUILayoutResourceFactory;
    factory->AddRef();
    IResourceObject* object = nullptr;
    if (factory->CreateResource(record, &object, nullptr, kLayoutResourceType) && object)
    {
        auto* resource = dynamic_cast<cOVUILayoutResource*>(object);
        LayoutGraph graph;
        if (resource && resource->GetStream())
            ReadLayoutStream(resource->GetStream(), &graph);
        graph.Clear();
        object->Release();
    }
    factory->Release();
    record->Release();
    return 0;
}
