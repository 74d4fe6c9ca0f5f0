/*
 * Carries an editor event to the message server. A message copies the given fields and holds the
 * part and the model by reference count, while its data and instance stay plain pointers that are
 * neither counted nor freed here.
 */
#include "editor/tools/EditorEventMessage.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"

#include "Core/AxlKernel/messaging/MessagePosting.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"

cEditorEventMessage::cEditorEventMessage(const Fields& fields) : mFields(fields)
{
    if (mFields.mpPart)
        mFields.mpPart->AddRef();
    if (mFields.mpModel)
        mFields.mpModel->AddRef();
}

cEditorEventMessage::~cEditorEventMessage()
{
    if (mFields.mpPart)
        mFields.mpPart->Release();
    if (mFields.mpModel)
        mFields.mpModel->Release();
}

void PostEditorEvent(uint32_t kind, cEditorRigblock* part, cEditorModel* model, uint32_t value)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return;
    cEditorEventMessage::Fields fields;
    fields.mKind = kind;
    fields.mpPart = part;
    fields.mpModel = model;
    fields.mValue = value;
    auto* message = new cEditorEventMessage(fields);
    // This reference covers the call to PostBasicMessage and is given back right after it, so the
    // poster keeps no claim on the message.
    message->AddRef();
    OV::PostBasicMessage(server, kMsgEditorEvent, message);
    message->Release();
}
