/*
 * Chooses the wording shown for a string id: a localized text when its conversions fit the
 * arguments the program passes, otherwise the built-in English. Text asks the caller's lookup, or
 * the string table when no lookup was given, runs the answer through Conversions and compares the
 * result with the argument letters stored beside the built-in text. Nothing here keeps state
 * between calls.
 */
#include "app/shell/patch/PatcherTexts.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/LocalizedAssetString.h"

namespace PatcherTexts {

namespace {

struct BuiltIn
{
    uint32_t mId;
    const char16_t* mText;
    const char* mArguments;
};

// The letters in a row must match the conversions of its own text, in order: two %llu and then two
// %d give "llii". Text returns a built-in row unchecked, so a mismatch here would reach the
// formatter.
constexpr BuiltIn kBuiltIn[] = {
    {kDownloading, u"Downloading the update: %llu of %llu KiB (file %d of %d)", "llii"},
    {kDecompressing, u"Unpacking %ls (file %d of %d)", "sii"},
    {kDecompressionFailed, u"Unpacking %ls failed.", "s"},
    {kInfoNotWritten, u"The patch information file %ls could not be written.", "s"},
    {kExeNotFound, u"The updated program %ls was not found.", "s"},
    {kRetrying, u"The download failed; trying again.", ""},
    {kWaitingForBootstrap, u"Checking for updates.", ""},
    {kNoPatches, u"The game is up to date.", ""},
    {kVersionLabel, u"Version", ""},
    {kLauncherTitle, u"Quillmoor", ""},
    {kFileDownloaded, u"Download finished.", ""},
    {kErrorPatch, u"The update could not be completed.", ""},
    {kErrorService, u"The update service could not be reached.", ""},
    {kErrorBootstrap, u"The update service did not answer.", ""},
    {kErrorFile, u"An update file could not be written or unpacked.", ""},
    {kErrorCodeSuffix, u" (error %d)", "i"},
};

const BuiltIn* Find(uint32_t stringId)
{
    for (const BuiltIn& text : kBuiltIn)
        if (text.mId == stringId)
            return &text;
    return nullptr;
}

} // namespace

std::u16string LocalizedText(uint32_t stringId)
{
    if (GetResourceManager() == nullptr)
        return {};
    cLocalizedAssetString text;
    if (!text.Set(kTable, stringId))
        return {};
    const char16_t* found = text.GetText();
    return found != nullptr ? std::u16string(found) : std::u16string();
}

const char* Arguments(uint32_t stringId)
{
    const BuiltIn* text = Find(stringId);
    return text != nullptr ? text->mArguments : "";
}

// Reads a conversion as flags, width, precision, length and letter: "%-5.2lld" adds 'l', while a
// '*' or '$' lands where the letter belongs and fails. On false, kinds may already hold letters
// found earlier.
bool Conversions(const std::u16string& format, std::string& kinds)
{
    kinds.clear();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%')
            continue;
        ++i;
        if (i < format.size() && format[i] == u'%')
            continue;
        while (i < format.size() && (format[i] == u'-' || format[i] == u'+' || format[i] == u' ' ||
                                     format[i] == u'#' || format[i] == u'0'))
            ++i;
        while (i < format.size() && format[i] >= u'0' && format[i] <= u'9')
            ++i;
        if (i < format.size() && format[i] == u'.') {
            ++i;
            while (i < format.size() && format[i] >= u'0' && format[i] <= u'9')
                ++i;
        }
        int longs = 0;
        while (i < format.size() && format[i] == u'l' && longs < 2) {
            ++longs;
            ++i;
        }
        if (i >= format.size())
            return false;
        const char16_t conversion = format[i];
        if (conversion == u'd' || conversion == u'i' || conversion == u'u' || conversion == u'x' ||
            conversion == u'X') {
            if (longs == 1)
                return false; // "long" has no fixed size to promise
            kinds += longs == 2 ? 'l' : 'i';
        } else if (conversion == u's' && longs == 1) {
            kinds += 's';
        } else {
            return false;
        }
    }
    return true;
}

std::u16string Text(const Lookup& lookup, uint32_t stringId)
{
    const BuiltIn* builtIn = Find(stringId);
    std::u16string text = lookup ? lookup(stringId) : LocalizedText(stringId);
    std::string kinds;
    const std::string expected = builtIn != nullptr ? builtIn->mArguments : "";
    // The letters found must be a prefix of those passed: against "llii", "ll" fits and leaves the
    // file numbers unused, but "iill" or "lliii" falls back. An unknown id expects no arguments,
    // so it accepts only a text without conversions and otherwise gives an empty string.
    if (!text.empty() && Conversions(text, kinds) && expected.compare(0, kinds.size(), kinds) == 0)
        return text;
    return builtIn != nullptr ? std::u16string(builtIn->mText) : std::u16string();
}

} // namespace PatcherTexts
