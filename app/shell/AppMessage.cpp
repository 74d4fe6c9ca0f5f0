/*
 * Makes reference-counted messages carrying one 64-bit value.
 */
#include "app/shell/AppMessage.h"

cAppMessage* cAppMessage::Create(int64_t parameter0)
{
    auto* message = new cAppMessage();
    message->SetParameter(0, parameter0);
    // This reference passes to the caller.
    message->AddRef();
    return message;
}
