/*
 * Builds a request to open the editor on an asset and sends it. A sender creates the message, sets
 * its fields and object slots, then passes it to SendEditorRequest, which fills what was left
 * open, sends it and reports through one process-wide completion callback. The default key and
 * that callback are file-level variables without a lock, so install them before the first send
 * that relies on them.
 */
#include "app/script/modes/EditorRequest.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/kernel/assets/ICursorManager.h"
#include "app/script/modes/AppModeManager.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <algorithm>

namespace {

uint32_t gDefaultFallbackKey[cEditorRequestMessage::kFallbackKeyWords] = {
    kDefaultEditorFallbackKey[0], kDefaultEditorFallbackKey[1], kDefaultEditorFallbackKey[2],
    kDefaultEditorFallbackKey[3]};

bool IgnoreCompletion(uint32_t, Zo::Messaging::IMessageRC*, void*)
{
    return true;
}

// Holds a callable function at all times, since SetEditorRequestCompletion swaps null for the
// built-in one; SendEditorRequest calls it unchecked.
Zo::Messaging::HandlerFunction gCompletion = &IgnoreCompletion;
void* gCompletionContext = nullptr;

uint32_t CurrentModeId()
{
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    return modes ? modes->GetCurrentModeId() : 0;
}

} // namespace

cEditorRequestMessage::cEditorRequestMessage() : mModeId(CurrentModeId()) {}

cEditorRequestMessage::~cEditorRequestMessage()
{
    for (IEditorRequestObject*& object : mpObjects)
    {
        if (object)
            object->Release();
        object = nullptr;
    }
}

bool cEditorRequestMessage::SetObject(size_t index, IEditorRequestObject* object)
{
    if (index >= kObjectCount)
        return false;
    // The new reference is taken before the old one is dropped, so setting a slot to the object it
    // already holds cannot free that object in between.
    if (object)
        object->AddRef();
    IEditorRequestObject* previous = mpObjects[index];
    mpObjects[index] = object;
    if (previous)
        previous->Release();
    return true;
}

bool cEditorRequestMessage::HasFallbackKey() const
{
    return std::any_of(std::begin(mFallbackKey), std::end(mFallbackKey), [](uint32_t word) { return word != 0; });
}

void SetDefaultEditorFallbackKey(const uint32_t (&key)[cEditorRequestMessage::kFallbackKeyWords])
{
    std::copy(std::begin(key), std::end(key), gDefaultFallbackKey);
}

void GetDefaultEditorFallbackKey(uint32_t (&key)[cEditorRequestMessage::kFallbackKeyWords])
{
    std::copy(std::begin(gDefaultFallbackKey), std::end(gDefaultFallbackKey), key);
}

void SetEditorRequestCompletion(Zo::Messaging::HandlerFunction function, void* context)
{
    gCompletion = function ? function : &IgnoreCompletion;
    gCompletionContext = function ? context : nullptr;
}

bool SendEditorRequest(cEditorRequestMessage* request)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!request || !server)
        return false;

    // Overwrites the mode taken at construction, because the mode may have changed since.
    request->mModeId = CurrentModeId();
    if (!request->HasFallbackKey())
        GetDefaultEditorFallbackKey(request->mFallbackKey);
    // The field is signed, so its default of -1 is cast to match 0xFFFFFFFF; other kind ids stay
    // as the caller set them.
    if (uint32_t(request->mKindId) == cEditorRequestMessage::kKindFromAsset)
        request->mKindId = int32_t(GetEditorKindOfAsset(request->mAssetKey));

    // Keep the request alive through the send even when the caller holds no reference.
    request->AddRef();
    server->Send(kMsgEditorRequest, request);

    auto* done = new OV::MessageBasicRC(kMsgEditorRequestDone);
    done->AddRef();
    if (server->GetOption(Zo::Messaging::MessageServer::kOptionReferenceCounting))
        server->Post(kMsgEditorRequestDone, done, 0, gCompletion, gCompletionContext);
    else
        gCompletion(kMsgEditorRequestDone, done, gCompletionContext); // nothing would free a queued copy
    done->Release();

    if (ICursorManager* cursors = GetCursorManagerInterface())
        cursors->SetActiveCursor(kEditorRequestCursor);

    // This may free the request, so nothing below may touch it.
    request->Release();
    return true;
}
