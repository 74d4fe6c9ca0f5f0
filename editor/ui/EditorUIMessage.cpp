/*
 * Gives the editor UI message its two ways out, queued or immediate. Both look up the message
 * server first, then write all the fields and hand over this same object, so refilling it while a
 * post is pending changes what that delivery shows.
 */
#include "editor/ui/EditorUIMessage.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"

void cEditorUIMessage::Fill(uint32_t kind, cEditorRigblock* part, void* model, uint32_t arg, bool flag, float amount,
                            bool flag2, int32_t index, float scale)
{
    mKind = kind;
    mpPart = part;
    mpModel = model;
    mArg = arg;
    mFlag = flag ? 1 : 0;
    mAmount = amount;
    mFlag2 = flag2 ? 1 : 0;
    mIndex = index;
    mScale = scale;
}

bool cEditorUIMessage::Post(uint32_t kind, cEditorRigblock* part, void* model, uint32_t arg, bool flag, float amount,
                            bool flag2, int32_t index, float scale)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return false;
    // Filled only once a server is found, so a false return leaves the earlier field values
    // untouched.
    Fill(kind, part, model, arg, flag, amount, flag2, index, scale);
    server->Post(kMsgEditorUI, this, 0);
    return true;
}

bool cEditorUIMessage::Send(uint32_t kind, cEditorRigblock* part, void* model, uint32_t arg, bool flag, float amount,
                            bool flag2, int32_t index, float scale)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return false;
    Fill(kind, part, model, arg, flag, amount, flag2, index, scale);
    server->Send(kMsgEditorUI, this);
    // True means a server took the message, not that a handler acted on it.
    return true;
}
