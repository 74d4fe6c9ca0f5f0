#pragma once
// cEditorAnimWorld: the living creatures of the creature editor. The creature being edited and
// its companions are animated creatures of the animation world "Editor", each paired with an
// editor creature record and known to the editor mode by a small id. It plays animation
// requests at once or after their delay, moves the creatures, answers their position and
// orientation, and keeps each record's heading following its creature's facing without jumps
// of a whole turn. Without an animation chooser (animation off) the creatures exist but the
// animation operations do nothing. Reference counted (tag "OV_Editor"); main thread only.

#include "graphics/core/maths/Matrix.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class IAnimCreature;
class IAnimWorld;
class IAnimationChooser;
class IEditorCreatureRecord;
class cEditorAnimRequest;
class cEditorModel;
namespace Skinner {
class cSkinMesh;
}
namespace Zo::COM {
class IRefCount;
}

class cEditorAnimWorld
{
public:
    // The id of no creature: what a creation that made nothing answers.
    static constexpr uint32_t kNoCreature = 0xFFFFFFFFu;
    static constexpr const char16_t* kWorldName = u"Editor";
    static constexpr uint32_t kResetAnimation = 0x04330667u;
    static constexpr uint32_t kFallbackAnimation = 0x04878EE8u;
    static constexpr float kSlowSpeed = 0.667f;
    static constexpr float kMaxStep = 0.2f;

    cEditorAnimWorld() = default;
    cEditorAnimWorld(const cEditorAnimWorld&) = delete;
    cEditorAnimWorld& operator=(const cEditorAnimWorld&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    void Init(Zo::COM::IRefCount* scene, bool animate);
    void Shutdown();

    // The new creature's id; kNoCreature when nothing was created.
    uint32_t AddCreature(cEditorModel* model, Skinner::cSkinMesh* mesh, bool fullBuild, uint32_t options,
                         bool keepRender);
    uint32_t AddCreatureFromResource(uint32_t resourceId);
    void RemoveCreature(uint32_t id);
    IAnimCreature* GetAnimatedCreature(uint32_t id);
    IEditorCreatureRecord* GetRecord(uint32_t id);

    void SetAnimation(uint32_t id, uint32_t animationId);
    void RestartAnimation(uint32_t id, uint32_t animationId);
    // Keeps the request (a reference) until its delay has run out.
    void QueueRequest(cEditorAnimRequest* request);
    bool CheckAnimation(uint32_t id, uint32_t animationId);
    bool IsIdle(uint32_t id);
    bool IsRecordReady(uint32_t id);
    void SetCreatureFlags(uint32_t id, bool on);
    void SetRecordScale(uint32_t id, float scale, uint32_t value);
    void MoveCreature(uint32_t id, const float position[3], uint32_t a, uint32_t b);
    uint8_t SetRecordValue(uint32_t id, uint32_t value);
    void SetRecordMode(uint32_t id, uint32_t value);
    void SetRecordPair(uint32_t id, uint32_t a, uint32_t b);
    bool GetPosition(uint32_t id, float out[3]);
    bool GetOrientation(uint32_t id, Matrix3& out);
    void SetCreatureParamA(uint32_t id, uint32_t value);
    void SetCreatureParamB(uint32_t id, uint32_t value);
    void ResetCreature(uint32_t id);
    bool PlayRequest(const cEditorAnimRequest& request);
    void Update(uint32_t elapsedMs);

    size_t GetQueuedCount() const { return mRequests.size(); }
    size_t GetCreatureCount() const { return mCreatures.size(); }

private:
    ~cEditorAnimWorld();
    IEditorCreatureRecord* Find(uint32_t id) const;
    IAnimCreature* FindCreature(uint32_t id) const;
    static bool CreatureIsIdle(IAnimCreature* creature);
    uint32_t TakeNextId();
    void ReleaseAll();

    int32_t mRefCount = 0;
    std::map<uint32_t, IEditorCreatureRecord*> mCreatures;
    std::vector<cEditorAnimRequest*> mRequests;
    IAnimWorld* mpWorld = nullptr;
    IAnimationChooser* mpChooser = nullptr;
    Zo::COM::IRefCount* mpScene = nullptr;
    uint32_t mNextId = 0;
    uint8_t mConstructed = 1;
};
