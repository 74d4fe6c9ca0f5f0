// Fuzz target: the console's "effectsManager" and "effect" commands over lines as typed, on a
// started effects manager with a small collection of one recording-free effect. Each input
// line runs through the cheat manager; bad lines must come back as console errors, never as
// crashes, and no line may grow the effect slot table without bound.
#include <cstdint>
#include <string_view>

#include "app/kernel/AppServiceTables.h"
#include "app/script/console/CheatFile.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Parser.h"
#include "effects/IGraphicsHost.h"
#include "effects/console/EffectCommand.h"
#include "effects/console/EffectsManagerCommand.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectRecord.h"
#include "effects/world/EffectsManager.h"

namespace
{

class cBareHost final : public Plexa::IGraphicsHost
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    cBareHost host;
    Plexa::cEffectsManager* manager = Plexa::CreateEffectsManager();
    manager->SetResourceRegistry(&host);
    manager->Init();
    auto* collection = new Plexa::cEffectCollection();
    collection->AddRef();
    collection->SetEffectName("spark", collection->AddEffect(Plexa::EffectRecord{}));
    manager->AddCollection(collection);

    auto* cheats = new CheatManager;
    cheats->Init();
    cheats->GetParser()->RemoveCommand("include");
    cheats->GetParser()->RemoveCommand("sinclude");
    SetCheatManager(cheats);
    cheats->RegisterCommand(Plexa::kEffectsManagerCommandName, Plexa::CreateEffectsManagerCommand(manager), false);
    cheats->RegisterCommand(Plexa::kEffectCommandName, Plexa::CreateEffectCommand(manager), false);

    RunCheatText(*cheats, std::string_view(reinterpret_cast<const char*>(data), size));
    manager->Update(0.05f, 0.05f);

    cheats->UnregisterCommand(Plexa::kEffectCommandName);
    cheats->UnregisterCommand(Plexa::kEffectsManagerCommandName);
    SetCheatManager(nullptr);
    cheats->Release();
    manager->RemoveCollection(collection);
    collection->Release();
    manager->Shutdown();
    manager->Release();
    return 0;
}
