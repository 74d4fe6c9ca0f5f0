// Fuzz target: window layout documents (XML text, or the token form when the first two bytes
// are zero) read into a graph with every framework class registered so far, the test classes
// and three scripted providers (keys and a prologue handler).
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/XmlLayoutReader.h"
#include "ui/controls/framework/testing/LayoutFakes.h"

#include <cstdint>
#include <vector>

using namespace Zo::AxlWin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    static Zo::ClassFactoryRegistry* registry = [] {
        auto* made = new Zo::ClassFactoryRegistry;
        Zo::SetClassFactoryRegistry(made);
        RegisterCoreClasses();
        Testing::RegisterTestClasses();
        return made;
    }();
    (void)registry;

    Testing::cFakeGraph graph;
    graph.mFlags = kGraphPublishIds;
    Testing::cScriptedProvider providers[3];
    providers[2].mAcceptInstance = 3;
    providers[2].mpObject = &providers[0];
    auto* handler = static_cast<Testing::cTestWidget*>(Testing::cTestWidget::Create(nullptr));
    handler->AddRef();
    ClassValueRef target;
    handler->GetClassDescriptor(target);
    providers[1].mHandlerId = 0x77;
    providers[1].mHandler = target;
    std::vector<ISerializationProvider*> list = {&providers[0], &providers[1], &providers[2]};

    auto* stream = new Zo::IO::MemoryStream(nullptr, 0, false);
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (size)
        stream->Write(data, uint32_t(size));
    stream->SetPosition(0);
    ReadXmlLayout(stream, u"fuzz layout", &graph, list, nullptr, 0);
    stream->Release();
    graph.Clear();
    for (auto& [id, object] : graph.mPublished)
        object->Release();
    graph.mPublished.clear();
    handler->Release();
    return 0;
}
