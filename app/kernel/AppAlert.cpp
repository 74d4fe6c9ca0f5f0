#include "app/kernel/AppAlert.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/LocalizedAssetString.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdio>
#include <string>

namespace {

void WriteToStandardError(const char16_t* caption, const char16_t* text, int32_t, void*)
{
    const std::string line = ConvertToString8(caption) + ": " + ConvertToString8(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

AlertBoxHandler gHandler = &WriteToStandardError;
void* gContext = nullptr;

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

void SetAlertBoxHandler(AlertBoxHandler handler, void* context)
{
    gHandler = handler ? handler : &WriteToStandardError;
    gContext = handler ? context : nullptr;
}

void ShowAlertW(const char16_t* message, int32_t stringId, int32_t severity)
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
    gHandler(caption.c_str(), text.c_str(), severity, gContext);
}

void ShowAlert(const char* message, int32_t stringId, int32_t severity)
{
    const std::u16string wide = ConvertToString16(message ? message : "");
    ShowAlertW(wide.c_str(), stringId, severity);
}
