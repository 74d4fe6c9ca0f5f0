/*
 * Gives a string its text from a string table or from a pooled copy, with a placeholder standing
 * in when there is none. The raw text pointer never owns its characters: the table reference or
 * the pool entry keeps them alive, so both must change together with it. GetText returns that text
 * directly or, if it has tokens or needs colour marking, a version rebuilt in the string's own
 * buffer. The colour switch and the detokenizer are shared by all strings.
 */
#include "app/kernel/LocalizedAssetString.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/LiteralPool.h"
#include "app/kernel/StringDetokenizer.h"
#include "app/kernel/StringManager.h"
#include "app/kernel/StringTable.h"
#include "app/kernel/IResourceManager.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <cstring>

namespace {

bool gColorize = false;
cStringDetokenizer* gDetokenizer = nullptr;

bool IsPlaceholder(const char16_t* text)
{
    constexpr const char16_t* kPlaceholder = cLocalizedAssetString::kPlaceholder;
    // The pointer test settles the usual case; the comparison also catches a copy of the
    // placeholder held elsewhere.
    return text == kPlaceholder || std::u16string_view(text) == std::u16string_view(kPlaceholder);
}

} // namespace

void cLocalizedAssetString::SetLocalizedTextColorize(bool colorize) { gColorize = colorize; }
void cLocalizedAssetString::SetDetokenizer(cStringDetokenizer* detokenizer) { gDetokenizer = detokenizer; }
cStringDetokenizer* cLocalizedAssetString::GetDetokenizer() { return gDetokenizer; }

cLocalizedAssetString::cLocalizedAssetString() : mText(kPlaceholder)
{
    // Strings made while a string manager exists are reset by it on a locale change.
    if (cStringManager* manager = GetStringManager())
        manager->Register(this);
}

cLocalizedAssetString::cLocalizedAssetString(uint32_t tableId, uint32_t stringId, const char16_t* literal)
    : cLocalizedAssetString()
{
    Set(tableId, stringId, literal);
}

cLocalizedAssetString::cLocalizedAssetString(const cLocalizedAssetString& other) : cLocalizedAssetString()
{
    *this = other;
}

cLocalizedAssetString& cLocalizedAssetString::operator=(const cLocalizedAssetString& other)
{
    if (this == &other)
        return *this;
    // The same table is referenced before mText is copied, since that pointer may lead into the
    // table's memory.
    SetTable(other.mTable);
    if (mPoolId)
    {
        PoolRemove(mPoolId);
        mPoolId = 0;
    }
    mText = other.mText;
    mHasTokens = other.mHasTokens;
    // The other string's built text isn't taken over; GetText builds this one's again from mText.
    mOwnedTextFinal = false;
    if (other.mPoolId)
    {
        // A pooled text belongs to its string: take a copy of our own.
        if (const char16_t* pooled = PoolFind(other.mPoolId))
        {
            mPoolId = PoolAdd(pooled);
            mText = PoolFind(mPoolId);
        }
        else
        {
            mText = kPlaceholder;
        }
    }
    return *this;
}

cLocalizedAssetString::~cLocalizedAssetString()
{
    // Leaves the manager first, so that it can't reset a string that is being taken apart.
    if (cStringManager* manager = GetStringManager())
        manager->Unregister(this);
    delete mOwnedText;
    if (mPoolId)
        PoolRemove(mPoolId);
    SetTable(nullptr);
}

void cLocalizedAssetString::SetTable(cStringTable* table)
{
    zostl::IntrusivePtrAssign(mTable, table);
}

void cLocalizedAssetString::LoadTable(uint32_t tableId, uint32_t stringId)
{
    // A table already held is kept while its id matches. With none held, one is loaded only if
    // both ids are real.
    const bool reload = mTable ? mTable->GetResourceKey().mInstance != tableId : tableId != kNoId && stringId != kNoId;
    if (!reload)
        return;
    SetTable(nullptr);
    IResourceManager* manager = GetResourceManagerView();
    IResourceObject* object = nullptr;
    const Zo::ResourceKey key{tableId, cStringTable::kTypeId, cStringTable::kGroupId};
    if (!manager || !manager->GetResource(key, &object) || !object)
        return;
    // A resource of another type gives null here and leaves the string without a table. SetTable
    // holds its own reference, so the one from GetResource is dropped next.
    SetTable(dynamic_cast<cStringTable*>(object));
    object->Release();
}

bool cLocalizedAssetString::Set(uint32_t tableId, uint32_t stringId, const char16_t*)
{
    mOwnedTextFinal = false;
    delete mOwnedText;
    mOwnedText = nullptr;
    if (stringId == kEmptyTextId)
    {
        SetText(u"", false);
        return true;
    }
    LoadTable(tableId, stringId);
    // Set first, so that each failure below leaves the placeholder showing.
    SetText(kPlaceholder, false);
    if (!mTable)
        return false;
    const char16_t* text = mTable->GetString(stringId);
    if (!*text)
        return false;
    // No copy is needed: the text lives in the table, which mTable keeps alive.
    SetText(text, false);
    return true;
}

// Returns whether the text has tokens, not whether it was set. The old pool entry goes before text
// is read, so text must not point into it.
bool cLocalizedAssetString::SetText(const char16_t* text, bool copy)
{
    if (mPoolId)
    {
        PoolRemove(mPoolId);
        mPoolId = 0;
    }
    if (!text || IsPlaceholder(text))
    {
        mHasTokens = false;
        mText = kPlaceholder;
        return false;
    }
    if (copy)
    {
        mPoolId = PoolAdd(text);
        mText = PoolFind(mPoolId);
    }
    else
    {
        mText = text;
    }
    mHasTokens = gDetokenizer && gDetokenizer->HasTokens(mText);
    return mHasTokens;
}

uint32_t cLocalizedAssetString::SetByText(uint32_t tableId, const char16_t* text)
{
    mOwnedTextFinal = false;
    delete mOwnedText;
    mOwnedText = nullptr;
    LoadTable(tableId, 0);
    SetText(text, true);
    // The string shows its own copy of the text whether or not the table knows it; without a table
    // the result is kNoId.
    return mTable ? mTable->FindIdByText(text) : kNoId;
}

std::u16string& cLocalizedAssetString::TakeOwnedTextForFinal()
{
    if (!mOwnedText)
        mOwnedText = new std::u16string;
    // From here GetText returns whatever the caller writes, untouched, until Set, SetByText or an
    // assignment clears the flag.
    mOwnedTextFinal = true;
    return *mOwnedText;
}

const char16_t* cLocalizedAssetString::GetText()
{
    if (mOwnedTextFinal)
        return mOwnedText ? mOwnedText->c_str() : mText;
    if (mHasTokens || (gDetokenizer && gColorize))
    {
        if (!mOwnedText)
            mOwnedText = new std::u16string;
        // Rebuilt on each call, so a pointer from an earlier call must not be kept.
        mOwnedText->clear();
        // mHasTokens was worked out when the text was set, and the detokenizer may have been
        // removed since; the text is then shown with its tokens.
        if (gDetokenizer)
            gDetokenizer->DetokenizeToString(mText, *mOwnedText);
        else
            mOwnedText->assign(mText);
        // Marks only text that isn't pooled: "Hi" from a table becomes 0xFFFF, H, i. It is added
        // after detokenizing, so the detokenizer doesn't see the mark.
        if (gColorize && !IsPlaceholder(mText) && mPoolId == 0)
            mOwnedText->insert(mOwnedText->begin(), char16_t(0xFFFF));
        return mOwnedText->c_str();
    }
    return mText;
}
