#include "app/kernel/AppAlert.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/LocalizedAssetString.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/trace/AssertDialog.h"

#include <string>

namespace {

// The table's text for id, or empty.
std::u16string TableText(uint32_t id)
{
    if (!GetResourceManager())
        return {};
    cLocalizedAssetString text;
    if (!text.Set(kAlertStringTable, id))
        return {};
    return text.GetText();
}

} // namespace

void ShowAlertW(const char16_t* message, int32_t stringId, int32_t)
{
    std::u16string text;
    if (stringId >= 0)
        text = TableText(uint32_t(stringId));
    if (text.empty())
        text = message ? message : u"";
    text += ConvertToString16((" [" + std::to_string(stringId) + "]").c_str());
    static const uint32_t kCaptionId = Zo::HashKeyName(u"Alert");
    std::u16string caption = TableText(kCaptionId);
    if (caption.empty())
        caption = u"Alert";
    const std::string caption8 = ConvertToString8FromString16(caption);
    const std::string text8 = ConvertToString8FromString16(text);
    Zo::Trace::AssertDialogParameters box;
    box.mpCaption = caption8.c_str();
    box.mpText = text8.c_str();
    Zo::Trace::AssertDialogThreadProc(&box);
}

void ShowAlert(const char* message, int32_t stringId, int32_t severity)
{
    const std::u16string wide = ConvertToString16(message ? message : "");
    ShowAlertW(wide.c_str(), stringId, severity);
}
