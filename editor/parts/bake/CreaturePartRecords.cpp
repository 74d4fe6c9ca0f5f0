/*
 * Fills attachment records for a compiled model; both public builders pass their transform and
 * resource to FillRecord, which overwrites a record that may already be in use.
 */
#include "editor/parts/bake/CreaturePartRecords.h"

#include "graphics/core/maths/Transform.h"

#include <cstring>
#include <type_traits>

namespace {

// FillRecord copies transforms as raw bytes, which is only defined for a trivially copyable type.
static_assert(std::is_trivially_copyable_v<Transform>);
static_assert(sizeof(Transform) <= sizeof(cGameModel::Attachment::mBlock0));

// out must be a constructed record, because its old resource pointer is read and released.
void FillRecord(cGameModel::Attachment& out, const Transform& base, IResourceObject* resource)
{
    const Transform identity;
    // Zeroing first leaves no stale bytes behind the transform when a block is larger.
    out.mBlock0.fill(0);
    out.mBlock1.fill(0);
    std::memcpy(out.mBlock0.data(), &identity, sizeof(Transform));
    std::memcpy(out.mBlock1.data(), &base, sizeof(Transform));
    out.mWord = 0xFFFFFFFF;
    if (resource)
        resource->AddRef();
    // The new reference is taken before the old one is dropped, so refilling a record with the
    // resource it already holds cannot destroy that resource.
    IResourceObject* old = out.mResource;
    out.mResource = resource;
    if (old)
        old->Release();
    out.mRecords.reset();
}

} // namespace

void cCreaturePartRecords::MakeAttachmentRecord(cGameModel::Attachment& out, const Transform& transform,
                                                IResourceObject* resource, cBoneOffsetHolder* holder)
{
    (void)holder;
    FillRecord(out, transform, resource);
}

void cCreaturePartRecords::MakeChildModelRecord(cGameModel::Attachment& out, const Transform& base,
                                                IResourceObject* model, Zo::COM::IRefCount* extra)
{
    (void)extra;
    FillRecord(out, base, model);
}
