/*
 * Starts the creature animation manager and wraps it in a frame object that updates it, shuts it
 * down and finally releases it. The manager is published in two global slots, which must be
 * emptied again on a failed start and at shutdown. One reference is taken at the start and passes
 * to the frame object on success.
 */
#include "animation/runtime/startup/CreatureAnimStartup.h"

#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/manager/CreatureAnimManager.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/shell/IFrameObject.h"

namespace {

// Clears a slot only if it still holds this manager, so one installed later by someone else stays
// in place.
void Withdraw(cCreatureAnimManager* manager)
{
    if (GetCreatureAnimManager() == manager)
        SetCreatureAnimManager(nullptr);
    if (CurrentCreatureAnimLookup() == manager)
        InstallCreatureAnimLookup(nullptr);
}

// Until the editor and the game graphics drive the manager themselves, the App updates it
// once a frame after the framework's update.
class cCreatureAnimFrameObject final : public IFrameObject
{
public:
    explicit cCreatureAnimFrameObject(cCreatureAnimManager* manager) : mManager(manager) {}
    void FrameUpdate(uint32_t) override { mManager->Update(); }
    void Shutdown() override
    {
        Withdraw(mManager);
        mManager->Shutdown();
        AppLog("creature animation manager: shut down");
    }
    void Release() override
    {
        // Gives back the reference taken in StartCreatureAnimation. The frame object keeps no
        // count of its own, so a single Release ends it.
        mManager->Release();
        delete this;
    }

private:
    cCreatureAnimManager* mManager;
};

} // namespace

IFrameObject* StartCreatureAnimation(bool demo)
{
    cCreatureAnimManager* manager = CreateCreatureAnimManager();
    manager->AddRef();
    // Both slots are filled before Init, so code that Init runs can already find the manager
    // through them. A failure must therefore withdraw it before the release.
    SetCreatureAnimManager(manager);
    InstallCreatureAnimLookup(manager);
    if (!manager->Init(demo))
    {
        Withdraw(manager);
        manager->Release();
        AppLog("creature animation manager: did not start (procedural animation could not load its definitions)");
        return nullptr;
    }
    const AnimListTable* lists = manager->GetAnimListTable();
    const cAnimation* fallback = manager->GetDefaultAnimation();
    AppLog("creature animation manager: started, %u animation lists, default animation 0x%08x",
           lists ? unsigned(lists->size()) : 0u, fallback ? fallback->Header().instanceId : 0u);
    return new cCreatureAnimFrameObject(manager);
}
