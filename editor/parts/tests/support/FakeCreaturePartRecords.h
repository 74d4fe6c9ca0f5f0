/*
 * Both overrides log their arguments in mCalls, in call order, and then fill the caller's
 * attachment through the shared Fill, so a test can check the request as well as the result.
 */
#pragma once
// Records what the model layer asks of the creature parts; published for its life.

#include "editor/parts/ICreaturePartRecords.h"
#include "graphics/core/maths/Transform.h"

#include <cstring>
#include <vector>

class FakeCreaturePartRecords final : public ICreaturePartRecords
{
public:
    // The pointers are borrowed. holder is null for child model calls and extra is null for
    // attachment calls.
    struct Call
    {
        bool attachment;
        Transform transform;
        IResourceObject* resource;
        cBoneOffsetHolder* holder;
        Zo::COM::IRefCount* extra;
    };
    FakeCreaturePartRecords() { CreaturePartRecordsSlot() = this; }
    // The slot is emptied, not given back an earlier value, so keep one of these alive at a time.
    ~FakeCreaturePartRecords() { CreaturePartRecordsSlot() = nullptr; }

    void MakeAttachmentRecord(cGameModel::Attachment& out, const Transform& transform, IResourceObject* resource,
                              cBoneOffsetHolder* holder) override
    {
        mCalls.push_back({true, transform, resource, holder, nullptr});
        Fill(out, transform, resource);
    }
    void MakeChildModelRecord(cGameModel::Attachment& out, const Transform& base, IResourceObject* model,
                              Zo::COM::IRefCount* extra) override
    {
        mCalls.push_back({false, base, model, nullptr, extra});
        Fill(out, base, model);
    }
    std::vector<Call> mCalls;

private:
    static void Fill(cGameModel::Attachment& out, const Transform& transform, IResourceObject* resource)
    {
        // Guards the raw copy below against overrunning mBlock1.
        static_assert(sizeof(Transform) <= sizeof(out.mBlock1));
        std::memcpy(out.mBlock1.data(), &transform, sizeof(Transform));
        out.mWord = 0xFFFFFFFF;
        out.mResource = resource;
        // The attachment owns this reference; the log takes none.
        if (resource)
            resource->AddRef();
    }
};
