/*
 * Expands names written between two tildes, using a chain of translators whose slot 0 is the
 * detokenizer itself. Detokenize copies the plain runs and hands each name to ResolveToken, which
 * tries the current overrides and then walks the chain from its end down to Translate in slot 0.
 * The chain holds one reference on each added translator and none on slot 0, so the loops that
 * release or pass on a locale start at 1. The override array is borrowed and must outlive the
 * calls that use it; parameter texts are copied and stay until replaced.
 */
#include "app/kernel/StringDetokenizer.h"

#include "app/kernel/LocalizedAssetString.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <algorithm>

cStringDetokenizer::cStringDetokenizer()
{
    mTranslators.reserve(10);
    ResetTranslators();
}

cStringDetokenizer::~cStringDetokenizer()
{
    for (size_t i = 1; i < mTranslators.size(); ++i)
        mTranslators[i]->Release();
}

void cStringDetokenizer::ResetTranslators()
{
    for (size_t i = 1; i < mTranslators.size(); ++i)
        mTranslators[i]->Release();
    mTranslators.assign(1, this);
}

void cStringDetokenizer::AddTranslator(cStringTokenTranslator* translator)
{
    // Slot 0 must stay the detokenizer, so it can be neither moved nor, in RemoveTranslator, taken
    // out.
    if (!translator || translator == this)
        return;
    auto it = std::find(mTranslators.begin(), mTranslators.end(), translator);
    if (it != mTranslators.end())
    {
        // Moving keeps the reference taken at the first add, so a single release still balances
        // it.
        mTranslators.erase(it);
        mTranslators.push_back(translator);
        return;
    }
    translator->AddRef();
    mTranslators.push_back(translator);
}

void cStringDetokenizer::RemoveTranslator(cStringTokenTranslator* translator)
{
    if (!translator || translator == this)
        return;
    auto it = std::find(mTranslators.begin(), mTranslators.end(), translator);
    if (it == mTranslators.end())
        return;
    // The entry goes first, since Release may destroy the translator and the chain must not hold a
    // dead pointer.
    mTranslators.erase(it);
    translator->Release();
}

void cStringDetokenizer::SetLocale(const char16_t* locale)
{
    for (size_t i = 1; i < mTranslators.size(); ++i)
        mTranslators[i]->SetLocale(locale);
}

bool cStringDetokenizer::HasTokens(const char16_t* text) const
{
    return text && std::u16string_view(text).find(u'~') != std::u16string_view::npos;
}

bool cStringDetokenizer::DetokenizeToString(const char16_t* text, std::u16string& out)
{
    out.clear();
    if (text)
        out.reserve(std::u16string_view(text).size() + 1);
    return Detokenize(text, out);
}

bool cStringDetokenizer::DetokenizeInto(cLocalizedAssetString* string, const Override* overrides, uint32_t count)
{
    if (!string || !string->HasTokens())
        return false;
    const char16_t* text = string->GetSourceText();
    // Taking the owned text may change what GetSourceText pointed to, so the expansion reads from
    // a copy.
    const std::u16string source(text ? text : u""); // the owned text is about to be rewritten
    std::u16string& owned = string->TakeOwnedTextForFinal();
    owned.clear();
    owned.reserve(source.size());
    SetOverrides(overrides, count);
    const bool result = Detokenize(source.c_str(), owned);
    // The caller's array may end with this call, so the pointer is dropped; overrides set before
    // the call are gone too.
    SetOverrides(nullptr, 0);
    return result;
}

void cStringDetokenizer::SetParameter(const char16_t* text, uint32_t index)
{
    if (index < 4)
        mParameters[index] = text ? text : u"";
}

void cStringDetokenizer::SetOverrides(const Override* overrides, uint32_t count)
{
    mOverrides = overrides;
    mOverrideCount = overrides ? count : 0;
}

// For "a~br~b" the first pass appends "a", resolves "br" to a line feed and leaves "b", which the
// next pass appends whole. Text already appended stays in out when the result is false.
bool cStringDetokenizer::Detokenize(const char16_t* text, std::u16string& out)
{
    if (!text)
        return true;
    std::u16string_view rest(text);
    std::u16string scratch;
    while (!rest.empty())
    {
        const size_t open = rest.find(u'~');
        if (open == std::u16string_view::npos)
        {
            out.append(rest);
            return true;
        }
        out.append(rest.substr(0, open));
        rest.remove_prefix(open + 1);
        const size_t close = rest.find(u'~');
        if (close == std::u16string_view::npos)
            return false;
        if (close == 0)
        {
            out.push_back(u'~');
        }
        else
        {
            scratch.clear();
            const bool resolved = ResolveToken(std::u16string(rest.substr(0, close)), scratch);
            // Appended before the result is tested, so that the text for an unknown name still
            // reaches the output.
            out.append(scratch);
            if (!resolved)
                return false;
        }
        rest.remove_prefix(close + 1);
    }
    return true;
}

// The name is hashed once and compared by id; with duplicate ids the first entry wins.
bool cStringDetokenizer::FindOverride(const std::u16string& token, std::u16string& out) const
{
    if (!mOverrides)
        return false;
    const uint32_t id = Zo::HashKeyName(token);
    for (uint32_t i = 0; i < mOverrideCount; ++i)
        if (mOverrides[i].mId == id)
        {
            out = mOverrides[i].mText;
            return true;
        }
    return false;
}

bool cStringDetokenizer::ResolveToken(const std::u16string& token, std::u16string& out)
{
    if (FindOverride(token, out))
        return true;
    for (size_t i = mTranslators.size(); i-- > 0;)
    {
        // The built-in translator writes its "unknown" text only when it is asked last.
        std::u16string candidate;
        const bool known = mTranslators[i]->Translate(token, candidate);
        if (known || i == 0)
        {
            out = candidate;
            if (known)
                return true;
        }
    }
    return false;
}

bool cStringDetokenizer::Translate(const std::u16string& token, std::u16string& out)
{
    // ResolveToken has already searched the overrides; this search serves direct calls to
    // Translate.
    if (FindOverride(token, out))
        return true;
    if (token == u"br")
        out = u"\n";
    else if (token == u"p")
        out = u"\n\b\n";
    else if (token == u"hs")
        out = u"\u00A0";
    else if (token == u"blank text")
        out.clear();
    else
    {
        const uint32_t id = Zo::HashKeyName(token);
        // The four ids are consecutive, so the distance from the first is the parameter index:
        // 0x52194812 gives 2.
        if (id >= 0x52194810u && id <= 0x52194813u)
        {
            out = mParameters[id - 0x52194810u];
            return true;
        }
        out = u"*UNKNOWN<" + token + u">*";
        return false;
    }
    return true;
}
