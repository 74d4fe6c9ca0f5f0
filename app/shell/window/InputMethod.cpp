#include "app/shell/window/InputMethod.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

bool InputMethod::Init()
{
    if (mInitialised)
        return true;
    mInitialised = true;
    if (!mpServer)
        mpServer = Zo::Messaging::GetMessageServer();
    if (mEnabled) {
        mEnabled = false;
        SetEnabled(true);
    }
    return true;
}

bool InputMethod::Shutdown()
{
    if (!mInitialised)
        return true;
    mInitialised = false;
    mpServer = nullptr;
    SetEnabled(false);
    return true;
}

bool InputMethod::SetCompositionString(const char16_t* text, int32_t length)
{
    mComposition.mText.assign(text ? text : u"", text && length > 0 ? size_t(length) : 0);
    mComposition.RebuildView();
    return true;
}
