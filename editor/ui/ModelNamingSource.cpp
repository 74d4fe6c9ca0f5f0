/*
 * Forwards the name panel's reads and writes to the mode's naming interface and keeps no copy, so
 * each read gives the mode's current answer.
 */
#include "editor/ui/ModelNamingSource.h"

#include "editor/mode/EditorModeInterfaces.h"

namespace {

// A std::u16string cannot be built from null, so null reads as empty text.
std::u16string TextOf(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

void cModelNamingSource::SetName(const std::u16string& name)
{
    mNaming.SetModelName(name.c_str());
}

std::u16string cModelNamingSource::GetName()
{
    return TextOf(mNaming.GetModelName());
}

void cModelNamingSource::SetSecondText(const std::u16string& text)
{
    mNaming.SetModelDescription(text.c_str());
}

std::u16string cModelNamingSource::GetSecondText()
{
    return TextOf(mNaming.GetModelDescription());
}
