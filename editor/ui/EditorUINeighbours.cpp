/*
 * Keeps the shared neighbour table and the helpers that cope with its gaps: mouse queries fall
 * back to the input system, while a sound without its service is skipped.
 */
#include "editor/ui/EditorUINeighbours.h"

#include "Core/AxlKernel/input/Mouse.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "ui/flash/IUISounds.h"

sEditorUINeighbours& EditorUINeighbours()
{
    static sEditorUINeighbours neighbours;
    return neighbours;
}

bool IsEditorMouseButtonDown(uint32_t button)
{
    const sEditorUINeighbours& neighbours = EditorUINeighbours();
    return neighbours.mIsMouseButtonDown ? neighbours.mIsMouseButtonDown(button) : Zo::Input::IsMouseButtonDown(button);
}

bool IsAnyEditorMouseButtonDown()
{
    return IsEditorMouseButtonDown(1000) || IsEditorMouseButtonDown(1002) || IsEditorMouseButtonDown(1001);
}

void StartEditorSound(uint32_t soundId)
{
    if (nAudio::IUISounds* sounds = EditorUINeighbours().mpSounds)
        sounds->StartSound(soundId, sounds->GetCurrentValue());
}

void SendEditorMessageNow(uint32_t id, Zo::Messaging::IMessageRC* message)
{
    if (!message)
        return;
    // The message arrives with a count of zero, so this reference keeps it alive while handlers
    // take and drop theirs.
    message->AddRef();
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
        server->Send(id, message);
    // Runs without a server too, so an unsent message is still let go.
    message->Release();
}
