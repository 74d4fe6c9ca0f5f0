/*
 * Presents two property lists as one, with the first taking precedence. Reads ask the first list
 * and go on to the second when it has no answer; writes go to one list, while removal reaches
 * both. The overlay holds references to its lists and lives in a pool, so Create and Release
 * replace new and delete.
 */
#include "audio/game/layer/PropertyOverlay.h"

#include "Core/AxlKernel/memory/GrowablePool.h"

#include <new>

namespace Audio
{

namespace
{

Zo::StdC::GrowablePool& OverlayPool()
{
    // The pool is never deleted, so overlays released during program exit can still return their
    // memory.
    static auto* pool =
        new Zo::StdC::GrowablePool(uint32_t(sizeof(PropertyOverlay)), uint32_t(alignof(PropertyOverlay)));
    return *pool;
}

} // namespace

PropertyOverlay* PropertyOverlay::Create(IPropertyList* first, IPropertyList* second)
{
    void* item = OverlayPool().Allocate();
    if (item == nullptr)
        return nullptr;
    auto* overlay = new (item) PropertyOverlay;
    overlay->SetFirst(first);
    overlay->SetSecond(second);
    return overlay;
}

PropertyOverlay::~PropertyOverlay()
{
    Replace(mFirst, nullptr);
    Replace(mSecond, nullptr);
}

int32_t PropertyOverlay::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // The memory is the pool's, so delete must not be used: the destructor runs first to drop both
    // list references, then the item goes back. No member may be touched after that.
    this->~PropertyOverlay();
    OverlayPool().Free(this);
    return 0;
}

void PropertyOverlay::Replace(IPropertyList*& slot, IPropertyList* list)
{
    if (slot == list)
        return;
    // The new list is referenced before the old one is released, since the old one may hold the
    // last reference to it. The slot is updated in between, so it never points to a released list.
    if (list)
        list->AddRef();
    IPropertyList* old = slot;
    slot = list;
    if (old)
        old->Release();
}

bool PropertyOverlay::InheritsFrom(uint32_t instance) const
{
    return (mFirst && mFirst->InheritsFrom(instance)) || (mSecond && mSecond->InheritsFrom(instance));
}

void PropertyOverlay::CollectIds(std::set<uint32_t>& ids, bool clear) const
{
    // Clearing happens once here and the lists are passed false; otherwise the second would wipe
    // the ids the first had just added.
    if (clear)
        ids.clear();
    if (mFirst)
        mFirst->CollectIds(ids, false);
    if (mSecond)
        mSecond->CollectIds(ids, false);
}

void PropertyOverlay::SetValue(uint32_t id, const ZoVariant& value)
{
    // The second list is written only when there is no first, so a write through the overlay
    // leaves it unchanged.
    if (mFirst)
        mFirst->SetValue(id, value);
    else if (mSecond)
        mSecond->SetValue(id, value);
}

void PropertyOverlay::RemoveValue(uint32_t id)
{
    // Removing from the first list alone would uncover the second's value for the same id.
    if (mFirst)
        mFirst->RemoveValue(id);
    if (mSecond)
        mSecond->RemoveValue(id);
}

// Asks the first list, then the second when the first has no answer.
#define QM_OVERLAY_ASK(call) return (mFirst && mFirst->call) || (mSecond && mSecond->call)

// A value of another type also counts as no answer: if the first list holds an id as an integer
// and the second as a float, GetFloat gives the second's, though HasValue is already satisfied by
// the first.
bool PropertyOverlay::HasValue(uint32_t id) const { QM_OVERLAY_ASK(HasValue(id)); }
bool PropertyOverlay::FindValue(uint32_t id, ZoVariant*& out) { QM_OVERLAY_ASK(FindValue(id, out)); }
bool PropertyOverlay::FindValueConst(uint32_t id, const ZoVariant*& out) const
{
    QM_OVERLAY_ASK(FindValueConst(id, out));
}
bool PropertyOverlay::GetBool(uint32_t id, bool& out) const { QM_OVERLAY_ASK(GetBool(id, out)); }
bool PropertyOverlay::GetInt32(uint32_t id, int32_t& out) const { QM_OVERLAY_ASK(GetInt32(id, out)); }
bool PropertyOverlay::GetUInt32(uint32_t id, uint32_t& out) const { QM_OVERLAY_ASK(GetUInt32(id, out)); }
bool PropertyOverlay::GetFloat(uint32_t id, float& out) const { QM_OVERLAY_ASK(GetFloat(id, out)); }
bool PropertyOverlay::GetKey(uint32_t id, Zo::ResourceKey& out) const { QM_OVERLAY_ASK(GetKey(id, out)); }
bool PropertyOverlay::GetKeyInstance(uint32_t id, uint32_t& out) const { QM_OVERLAY_ASK(GetKeyInstance(id, out)); }
bool PropertyOverlay::GetNameId(uint32_t id, uint32_t& out) const { QM_OVERLAY_ASK(GetNameId(id, out)); }
bool PropertyOverlay::GetString16(uint32_t id, std::u16string& out) const { QM_OVERLAY_ASK(GetString16(id, out)); }
bool PropertyOverlay::GetString8(uint32_t id, std::string& out) const { QM_OVERLAY_ASK(GetString8(id, out)); }
bool PropertyOverlay::GetFloatArray(uint32_t id, uint32_t& count, const float*& data) const
{
    QM_OVERLAY_ASK(GetFloatArray(id, count, data));
}
bool PropertyOverlay::GetUInt32Array(uint32_t id, uint32_t& count, const uint32_t*& data) const
{
    QM_OVERLAY_ASK(GetUInt32Array(id, count, data));
}
bool PropertyOverlay::GetKeyArray(uint32_t id, uint32_t& count, const Zo::ResourceKey*& data) const
{
    QM_OVERLAY_ASK(GetKeyArray(id, count, data));
}

#undef QM_OVERLAY_ASK

const char16_t* PropertyOverlay::GetString16Chars(uint32_t id) const
{
    const char16_t* text = mFirst ? mFirst->GetString16Chars(id) : nullptr;
    // Only null passes the question on; an empty text in the first list still hides the second's.
    return text ? text : mSecond ? mSecond->GetString16Chars(id) : nullptr;
}

const char* PropertyOverlay::GetString8Chars(uint32_t id) const
{
    const char* text = mFirst ? mFirst->GetString8Chars(id) : nullptr;
    return text ? text : mSecond ? mSecond->GetString8Chars(id) : nullptr;
}

} // namespace Audio
