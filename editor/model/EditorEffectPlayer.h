#pragma once
// cEditorEffectPlayer: plays visual effects by id at a default place, at a part or at a given
// place, through the effects manager, and keeps looping effects under a key (the effect id when
// none is given) so that they can be moved, hidden, restarted and stopped later. A key keeps its
// first effect; a second one played under it runs unkept. Every play hands the caller one
// reference on the effect (or null when none was made), which the caller releases. Plain
// count; main thread only.

#include "editor/model/EditorAllocation.h"
#include "editor/model/IEditorEffectPlayer.h"

#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

class IEffectInstance;
class cEditorRigblock;

class cEditorEffectPlayer : public cEditorAllocated, public IEditorEffectPlayer
{
public:
    cEditorEffectPlayer();
    cEditorEffectPlayer(const cEditorEffectPlayer&) = delete;
    cEditorEffectPlayer& operator=(const cEditorEffectPlayer&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    int32_t GetRefCount() const { return mRefCount; }

    // The front end's call: plays at the default transform, kept when mode is 1.
    IEditorEffect* PlayEffect(uint32_t effectId, int32_t mode) override;

    // Each: the effect with one reference for the caller, or null when none was made.
    IEffectInstance* PlayEffectWithTransform(uint32_t effectId, bool keep, const Transform& transform, uint32_t key);
    IEffectInstance* PlayEffectDefault(uint32_t effectId, bool keep);
    IEffectInstance* PlayEffectAtRigblock(uint32_t effectId, bool keep, const cEditorRigblock* part, uint32_t key);
    IEffectInstance* PlayEffectAt(uint32_t effectId, bool keep, const float position[3], const Matrix3& orientation);
    IEffectInstance* PlayEffectAtPosition(uint32_t effectId, bool keep, const float position[3]);

    // Operations on a key that is not kept do nothing.
    void StopEffect(uint32_t key, int32_t stopFlag);
    void StopAllEffects();
    // The kept effect, without a reference for the caller.
    IEffectInstance* FindEffect(uint32_t key) const;
    void RestartEffect(uint32_t key);
    void StopEffectKeep(uint32_t key, int32_t stopFlag);
    void SetEffectTransform(uint32_t key, const Transform& transform);
    void MoveEffectToRigblock(uint32_t key, const cEditorRigblock* part);
    void SetEffectVisible(uint32_t key, bool visible);

    size_t GetKeptCount() const { return mKeptEffects.size(); }

protected:
    virtual ~cEditorEffectPlayer();

private:
    static Transform RigblockTransform(const cEditorRigblock* part);

    int32_t mRefCount = 0;
    using KeptEffects = std::unordered_map<uint32_t, IEffectInstance*, std::hash<uint32_t>, std::equal_to<uint32_t>,
                                           tEditorAllocator<std::pair<const uint32_t, IEffectInstance*>>>;
    KeptEffects mKeptEffects; // each entry counted
};
