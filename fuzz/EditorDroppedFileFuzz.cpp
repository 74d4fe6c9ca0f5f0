// Fuzz target: a file dropped on the editor. The first line of the input is the file's name, the
// rest its bytes; a test editor mode is registered with a mode manager, made active and given the
// file. Names it does not offer and files it cannot adopt must be refused, never crash.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/mode/AppModeEditorBase.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

namespace {

class cFuzzEditorMode final : public cAppModeEditorBase
{
public:
    bool ReadDroppedFile(const std::string&, std::vector<uint8_t>& bytes) override
    {
        bytes = mBytes;
        return true;
    }
    std::vector<uint8_t> mBytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    size_t end = 0;
    while (end < size && data[end] != '\n')
        ++end;
    const std::string name(reinterpret_cast<const char*>(data), end);
    Zo::Messaging::MessageServer server;
    server.Init();
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(&server);
    SetMessageManager(&server);
    auto* modes = new AppModeManager;
    modes->Init();
    auto* mode = new cFuzzEditorMode;
    modes->AddMode(mode, 0x00DBDBA1u, "Editors");
    modes->PostInitializeModes();
    modes->SetModeById(0x00DBDBA1u);
    if (end < size)
        mode->mBytes.assign(data + end + 1, data + size);
    mode->ImportModelFile(name);

    modes->Shutdown();
    modes->Release();
    SetMessageManager(nullptr);
    Zo::Messaging::SetMessageServer(previous);
    server.Shutdown();
    return 0;
}
