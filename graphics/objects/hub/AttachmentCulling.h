#pragma once
// What the object pass and other subsystems apply to the object graphics records: per-kind
// culling and visibility, readiness, creature animation detail within per-class budgets,
// picking by a segment, finding attachments of a kind and the creature part selection.

#include <cstdint>
#include <vector>

class cGameGraphics;
class cGameObject;
class cViewer;
class ICreatureAnimTracks;
struct cCreatureController;
struct cGameObjectGraphics;
struct cGraphicsAttachments;
namespace Plexa {
class cVisualEffect;
}

// Culled (bool) of one attachment by kind; unloaded kind-2 models report culledWhenUnloaded
// and keep their visibility.
bool UpdateAttachmentVisibility(cGameGraphics& hub, cGraphicsAttachments& attachment, bool culledWhenUnloaded);
// The same with the record of the attachment's owner at hand (null when it has none).
bool UpdateAttachmentVisibility(cGameGraphics& hub, cGraphicsAttachments& attachment, bool culledWhenUnloaded,
                                const cGameObjectGraphics* owner);
// The attachment's show flag and its owner's (a hidden owner shows nothing).
bool IsAttachmentShown(cGameGraphics& hub, const cGraphicsAttachments& attachment);
// True when the attachment needs only its visibility test this frame.
bool IsAttachmentReady(cGameGraphics& hub, uint32_t handle);
// The same for an attachment at hand, with its owner's record (null when it has none).
bool IsAttachmentReady(cGameGraphics& hub, const cGraphicsAttachments& attachment, const cGameObjectGraphics* owner);
// Whether the object's graphics record is there, of its object's noun and not collected this
// frame.
bool IsObjectGraphicsCurrent(cGameGraphics& hub, uint32_t handle);
bool IsObjectGraphicsCurrent(const cGameGraphics& hub, const cGameObjectGraphics* record);
// Sets the instance's hidden state when it differs.
void SetEffectVisible(Plexa::cVisualEffect* effect, bool visible);
// Whether the sphere (centre, radius) lies outside at least one of the six planes.
bool SphereOutsidePlanes(const float planes[6][4], const float centre[3], float radius);

// The per-frame detail budgets and the settings refreshed from the App properties.
struct cAnimationDetail
{
    static constexpr uint32_t kBaseOdd = 0x110920bd;
    static constexpr uint32_t kBaseEven = 0x1dff16e7;
    static constexpr uint32_t kSwitch1 = 0x8c097722;
    static constexpr uint32_t kSwitch2 = 0x7be24bf6;
    static constexpr uint32_t kSwitch3 = 0x0a89e644;
    static constexpr uint32_t kForcedLevel = 0xa36f0238;
    static constexpr uint32_t kForcedClass = 0x411d7ae0;

    int32_t mBudget[3] = {0, 0, 0};
    int32_t mBaseOdd = 0;
    int32_t mBaseEven = 0;
    bool mSwitch[3] = {false, false, false};
    int32_t mForcedLevel = -1;
    int32_t mForcedClass = -1;
    uint32_t mChangeCount = 0xFFFFFFFF;

    // The budgets of a frame: 9999999, 1000 and 32.
    void StartFrame();
    // Reads the settings when the App property list changed (a missing property keeps its value).
    void Refresh();
};

// One creature's request: the word a of its creature, its depth and the object.
struct cDetailRequest
{
    int32_t mWord = 0;
    float mDepth = 0.0f;
    cGameObject* mObject = nullptr;
};
// Level and class of one request, the budget spent, the creature told. Returns the level.
int32_t AssignAnimationDetail(cGameGraphics& hub, cAnimationDetail& detail, const cDetailRequest& request);
// Requests sorted by the word ascending, then by depth ascending.
void SortDetailRequests(std::vector<cDetailRequest>& requests);

// The depth record of a viewer: the depth column of its view-projection (a point's depth is
// x a + y b + z c + d), scaled by far - near for a parallel projection so that it measures
// the distance beyond the near plane; then the far distance and 100 / far.
struct cDepthParameters
{
    float mPlane[4] = {0, 0, 0, 0};
    float mFar = 0.0f;
    float mFarScale = 0.0f;
};
cDepthParameters ComputeDepthParameters(const cViewer& viewer);

// Picking: the smallest fraction below 1 of the list's models and creatures.
bool PickObject(cGameGraphics& hub, const cGameObjectGraphics& record, const float start[3], const float end[3],
                float& fraction);
bool PickCreature(ICreatureAnimTracks& creature, const float start[3], const float end[3], float& fraction);

// Finders, from the last attachment to the first.
cGraphicsAttachments* FindAttachmentOfKind(const cGameGraphics& hub, const cGameObjectGraphics& record, int32_t kind);
cCreatureController* FindCreatureController(const cGameGraphics& hub, const cGameObjectGraphics& record);
// An object of a "handle" noun shows its creature posed: the creature's first animation control
// at 15 % of its range (minimum + 0.15 x (maximum - minimum)), applied. True when it was posed;
// other objects, and handles without a creature or a control, are left as they are.
bool PoseHandleCreature(cGameGraphics& hub, const cGameObjectGraphics& record, const cGameObject& object);
// Starts (or stops) the animation on every creature of the list through the game client's
// animation layer (a state of its state machine is requested, any other id plays as an
// animation); the last result (false without creatures). The overlay form requests the state on
// each creature's overlay slot.
bool PlayAnimationOnModels(cGameGraphics& hub, const cGameObjectGraphics& record, uint32_t id, int32_t mode,
                           float speed);
bool PlayOverlayAnimationOnModels(cGameGraphics& hub, const cGameObjectGraphics& record, uint32_t id);
bool StopAnimationOnModels(cGameGraphics& hub, const cGameObjectGraphics& record, uint32_t id);

// The body parts a selector picks of a creature: without a selector or id, one id -1; kind 4
// the parts of that id; otherwise of the parts with the id, kind 8 the one whose reference
// coordinate is smallest, kind 5 those with a positive coordinate, kind 6 those with a
// negative one (any other kind all of them). Part indexes.
struct cPartSelector
{
    int32_t mKind = 0;
    uint32_t mId = 0;
};
uint32_t SelectCreatureParts(const cPartSelector* selector, ICreatureAnimTracks* creature, std::vector<int32_t>& out);
// true for 0, 0x2EF661D4 and 0x2FE99727.
bool IsPlainModelKind(uint32_t id);
// Kind 2: first = a, second = b; kind 1: first = b, second = c; else first = b, second = a.
void SelectAttachmentFrames(const float a[4], const float b[4], float first[4], float second[4], int32_t kind,
                            const float c[4]);

// The small setters and finders over an attachment list.
class cMaterialInfo;
inline constexpr uint32_t kTransformRotation = 0x49f996db; // three Euler angles in radians
inline constexpr uint32_t kTransformPosition = 0x5e19d274; // three floats
inline constexpr uint32_t kTransformScale = 0x70e47545;    // one float
// Sets a part of the attachment's local transform; false for another id or too few values.
bool SetAttachmentTransformValue(cGraphicsAttachments& attachment, uint32_t id, const float* values, int32_t count);
// The animated properties of a kind-6 light (through the light renderer: diffuse colour, the
// two powers, inner radius, radius) and of a kind-7 light record (diffuse colour, the two
// powers, the fill colour and its two powers); false for another kind, another id or too
// few values.
bool SetAttachmentKind6Value(cGameGraphics& hub, cGraphicsAttachments& attachment, uint32_t id, const float* values,
                             int32_t count);
bool SetAttachmentKind7Value(cGraphicsAttachments& attachment, uint32_t id, const float* values, int32_t count);
// Lights take the colour through the light renderer, parallel-light records store it.
void SetAttachmentColour(cGameGraphics& hub, const cGameObjectGraphics& record, const float colour[3]);
// Kind 1 and 2 models' material info, kind 3 the creature model's; else null.
cMaterialInfo* GetAttachmentMaterialInfo(cGameGraphics& hub, const cGraphicsAttachments& attachment);
// The model of a kind-2 attachment, else null.
void* GetAttachmentModel(cGameGraphics& hub, uint32_t handle);
// The payload of the last kind-1 attachment, else null.
void* FindEffectModelAttachment(cGameGraphics& hub, const cGameObjectGraphics& record);
