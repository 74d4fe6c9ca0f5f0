/*
 * Queues one paint of a creature's skin and learns of its end from the request's destructor. Start
 * ties the request to this object once the queue has taken it; when the last reference goes, the
 * destructor fetches the maps if the paint finished and then calls the ended callback, unless
 * Cancel has cut the tie.
 */
#include "bake/model/CreatureBakePaint.h"

#include "app/kernel/AppServiceTables.h"
#include "bake/IBlockDataManager.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorSkinPart.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "skinner/SkinnerInterface.h"

#include <algorithm>
#include <iterator>
#include <utility>

// The queue's request: it holds the skin it paints, and tells its owner how it ended when the
// queue lets go of it (the queue marks it finished or cancelled first).
struct cCreatureBakePaint::cRequest final : cPaintBakeJob
{
    explicit cRequest(cOVEditorSkinPart& skin)
    {
        mpMainSkin = &skin;
        skin.AddRef();
    }
    ~cRequest() override
    {
        if (mpOwner)
        {
            // Cleared first, so a callback that starts or cancels a paint does not reach the dying
            // request. The maps are taken before the callback so that FindMap already answers
            // inside it.
            mpOwner->mpRequest = nullptr;
            if (mbFinished)
                mpOwner->TakeMaps();
            const tEnded ended = std::move(mEnded);
            ended(mbFinished);
        }
        mpMainSkin->Release();
    }
    cRequest(const cRequest&) = delete;
    cRequest& operator=(const cRequest&) = delete;

    cCreatureBakePaint* mpOwner = nullptr;
    tEnded mEnded;
};

cCreatureBakePaint::~cCreatureBakePaint()
{
    Cancel();
}

const char* cCreatureBakePaint::Start(IBlockDataManager* blocks, cOVEditorSkinPart& skin, const tFill& fill,
                                      tEnded ended)
{
    Cancel();
    if (!blocks)
        return "no bake queue runs";
    auto* request = new cRequest(skin);
    request->AddRef();
    fill(*request);
    if (!blocks->QueuePaintRequest(request))
    {
        // The owner is not set yet, so destroying the refused request calls no callback; the
        // returned reason is the one report.
        request->Release();
        return "the bake queue takes no paint";
    }
    std::copy(std::begin(request->mTextureKey), std::end(request->mTextureKey), mKey);
    request->mpOwner = this;
    request->mEnded = std::move(ended);
    mpRequest = request;
    request->Release(); // the queue's hold keeps it
    return nullptr;
}

void cCreatureBakePaint::Cancel()
{
    DropMaps();
    if (!mpRequest)
        return;
    // Without an owner the destructor neither takes maps nor calls back. No reference is released
    // here, since Start gave its own up.
    mpRequest->mpOwner = nullptr;
    mpRequest->mbCancelled = true;
    mpRequest = nullptr;
}

void cCreatureBakePaint::TakeMaps()
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    cTextureManager* textures = graphics ? graphics->GetTextureManager() : nullptr;
    // A key group of 0x12345600 gives colour group 0x12345600 and specular group 0x12345601.
    // Without a texture manager both maps become null.
    for (uint32_t output = 0; output < 2; ++output)
        TexturePtrAssign(mMaps[output], textures ? textures->GetTexture(mKey[0], MapGroup(output), 0) : nullptr);
}

void cCreatureBakePaint::DropMaps()
{
    for (cTexture*& map : mMaps)
        TexturePtrAssign(map, nullptr);
}
