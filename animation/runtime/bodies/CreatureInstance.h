#pragma once
// cCreatureInstance: the body of one creature on its shared rig. It records the transform the
// game sets, derives and smooths its motion every frame, finds the ground and the up
// direction, gathers the weighted channels the animation evaluators write, keeps one joint
// record per rig block, chooses and weights its gaits, adapts its feet to the ground, answers
// hits with springs and keeps its attachment table. Time comes only as the dt the callers pass.
//
// Reference counted: a new body has count 0; Release at zero deletes it (and releases its rig).

#include "animation/procedural/BodyProcedures.h"
#include "animation/procedural/RunningAnimEvents.h"
#include "animation/runtime/attachments/AttachmentTable.h"
#include "animation/runtime/bodies/CreatureBodyCallbacks.h"
#include "animation/runtime/bodies/CreatureJoint.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cCreatureRig;
class cAnimatedCreature;
class cCreatureModelInstance;
struct CreatureAttachment;
struct RigChainRecord;

// The game's ground query: callback (user data, rig, position, out normal, 0, 0) -> height.
struct CreatureGroundQuery
{
    uint8_t spherical = 0;
    float (*callback)(void* userData, const cCreatureRig* rig, const float position[3], float outNormal[3], int32_t,
                      int32_t) = nullptr;
    void* userData = nullptr;
};

// The lean angles of the body: with the planar speed (up to 10 degrees at speed 10) and the
// turn rate (up to 13 degrees at pi per second, leaning against the turn), along the curve
// 1 - (1 - x)^2.3.
float SpeedLeanAngle(float speed);
float TurnLeanAngle(float turnRate);

// One weighted channel: translation and rotation with their accumulated weights.
struct CreatureChannel
{
    float translation[3] = {0, 0, 0};
    float translationWeight = 0;
    float rotation[4] = {0, 0, 0, 0};
    float rotationWeight = 0;
};

// A hit spring.
struct HitSpring
{
    int32_t joint = -1;
    int32_t chainEnd = -1;
    float chainLength = 0;
    float relativePosition[3] = {0, 0, 0};
    float relativeRotation[4] = {0, 0, 0, 1};
    uint8_t active = 0;
    uint8_t additive = 0;
    float velocity[3] = {0, 0, 0};
    float position[3] = {0, 0, 0};
    float previousPosition[3] = {0, 0, 0};
};

// A pair record: one per chain record of the rig.
struct CreaturePairRecord
{
    const RigChainRecord* chain = nullptr;
    uint8_t flags[2] = {0, 0};
    float vector[3] = {0, 0, 0};
    float point[3] = {0, 0, 0};
    float previousPoint[3] = {0, 0, 0};
};

class cCreatureInstance
{
public:
    static constexpr int32_t kGaitRows = 6;

    // An empty, unbound body (no rig).
    cCreatureInstance();
    // Compatibility for callers that want a bound body at the origin: binds when rig is given.
    explicit cCreatureInstance(cCreatureRig* rig);
    cCreatureInstance(const cCreatureInstance&) = delete;
    cCreatureInstance& operator=(const cCreatureInstance&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    // The references held (0 also while the body is being destroyed).
    int32_t RefCount() const { return mDestroying ? 0 : mRefCount; }
    cCreatureRig* GetRig() const { return mRig; }

    // --- Lifecycle ---
    void Reset(bool flag = false);
    bool Bind(cCreatureRig* rig, const float position[3], const float rotation[4], const CreatureGroundQuery* ground);
    void DropLinkedBody();
    void SetLinkedBody(cCreatureInstance* body);
    cCreatureInstance* GetLinkedBody() const { return mLinkedBody; }
    bool IsBound() const { return mBound != 0; }

    // --- Motion and channels ---
    void SetTransform(const float* position, const float* rotation, const float* baseScale);
    void SetLastStepTransform(const float position[3], const float rotation[4]);
    void SetGaitEnabled(bool enabled) { mGaitEnabled = enabled ? 1 : 0; }
    float GroundQuery(const float position[3], float outNormal[3]) const;
    void GetUp(const float* position, float out[3]) const;
    void GetGroundContact(float& outHeight, float& outContact) const;
    void UpdateTracking(float dt);
    void UpdateStep(float dt);
    void UpdateMotionMeasure(float dt);
    bool RayCastJoints(const float origin[3], const float direction[3], int32_t& outJoint, float& outDistance,
                       float outPoint[3], float outNormal[3], bool pickableOnly, const float* sizeFactor) const;
    void ClampToReach(int32_t joint, const float point[3], float out[3], bool& outClamped) const;
    void ClearFrame();
    void ClearChannel1();
    void FinishChannels();
    void ResetMotion();
    void BeginGaitFrame();

    // --- Gaits ---
    bool GetGaitName(char* out, size_t outSize, const char* rowName, const char* suffix) const;
    bool LoadGaitRow(int32_t row, const char* suffix, int32_t variant);
    bool LoadAllGaitRows(const char* suffix, int32_t variant);
    // Forgets the gaits the rows hold (their weights and load counts too); the next gait frame
    // loads them again.
    void ResetGaitTables();
    // The suffix the creature gave its gaits (LoadGaitRows of the animated creature), or null.
    const char* GaitSuffix() const { return gaitSuffix.empty() ? nullptr : gaitSuffix.c_str(); }
    void SetGaitVariantWeight(const char* suffix, int32_t variant, float weight);
    void DistributeGaitWeight(float total);
    void CreateFootEntries();
    void CreateContactEntries();
    void SetFootEntryValue(float value);
    void UpdateLocomotion(float dt);
    // The length of one gait cycle: the rig's when it gives one, else the legs' length (the
    // average foot path length times the scale) times the first gait row's standing step
    // length; 0 without feet or gait.
    float StrideLength() const;
    void ApplyGaitTargets();
    void ApplyGaitContacts();
    void UpdateGaitRows(float total);

    // --- Ground, feet and lean ---
    // Draws the locked place of each foot (its driver entry's, made at the foot's rest place)
    // to the gait's target while the two stay within twice the lock radius, and marks the foot
    // moved; the player's body step runs it with the lean steps while keyframes are shown.
    void LockFeet();
    void PlantFeet();
    void ComputeFootPlant(CreatureJoint& joint, float outPosition[3], float outRotation[4], float bodyHeight,
                          float contact, bool isFoot);
    void LiftBelowGround();
    void MergeContacts();
    // The lean gain of this frame: clamp(smoothed motion measure x slope factor x 0.075 /
    // scale, 0, 1).
    float LeanGain() const;
    // The rows' lean curves, sampled at their phase, move their joints by the lean gain.
    void ApplyBodyCurves(float dt);
    // Limbs lean with the planar speed, the step (the rows' step-lean terms) and the turn (the
    // driver's limb entries); a limb with its own target takes that offset instead.
    void ApplyLimbLean(float dt);
    // Plants one foot entry's joint on the ground, without the foot projection.
    void PlantFoot(int32_t footEntry);
    // Each joint's new pose = its pose from this frame's solve x a + the pose the blocks' solver
    // steps left x b (rotations sign-corrected); without pose blending the solve's pose is taken
    // as it is. A joint the solve placed is marked moved, so that UpdateJointVelocities takes
    // its new pose; a joint it did not place blends its current pose and follows its parent.
    void BlendSolverPose(float keyframeWeight, float solverWeight, bool blend);
    void UpdateJointVelocities(float dt);
    // Unless keep is set every joint takes the solver's pose (marked moved); the smoothed
    // positions then follow with factor s.
    void TakeSolverPose(float dt, float smoothing, bool keep);

    // --- Hit springs ---
    void ApplyHit(int32_t joint, const float impulse[3], int32_t chainOption, bool sameJointOnly, float duration);
    void UpdateHitSprings(float dt, float total);
    void InitSpring(HitSpring& spring, bool fromRigPose);
    bool SpringMayAct(const HitSpring& spring, float weight) const;
    void StepSpring(HitSpring& spring, int32_t steps, float step, float weight, float intensity);

    // --- Attachments ---
    AttachmentTable& Attachments() { return mAttachments; }
    bool UpdateAttachment(CreatureAttachment& entry, int32_t flag);

    // --- State (read by the player, the world and the tests) ---
    int32_t frameCounter = 0;
    float position[3] = {0, 0, 0};
    float previousPosition[3] = {0, 0, 0};
    float setPosition[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
    float previousOrientation[4] = {0, 0, 0, 1};
    float setOrientation[4] = {0, 0, 0, 1};
    float baseScale = 1;
    float scale = 1;
    float rawVelocity[3] = {0, 0, 0};
    float previousRawVelocity[3] = {0, 0, 0};
    float smoothedVelocity[3] = {0, 0, 0};
    float previousSmoothedVelocity[3] = {0, 0, 0};
    float localVelocity[3] = {0, 0, 0};
    float smoothedAcceleration[3] = {0, 0, 0};
    float localAcceleration[3] = {0, 0, 0};
    float frameRotation[4] = {0, 0, 0, 1};
    float displacementLength = 0;
    float displacementDirection[3] = {0, 0, 0};
    float groundPoint[3] = {0, 0, 0};
    float groundNormal[3] = {0, 0, 1};
    float up[3] = {0, 0, 1};
    float groundHeight = 0;
    float animatedScale = 0;
    float animatedScaleWeight = 0;
    CreatureChannel channels[4]; // channels 1 to 4
    // Written by the animation channels: the weight the root has left to give, the two body
    // flags of whole-body channels (scopes 0x100000 and 0x100001), and whether the last
    // animation applied to the body evaluates in body mode.
    float remainingRootWeight = 1;
    uint8_t bodyFlags[2] = {0, 0};
    uint8_t animationBodyMode = 0;
    // Channels that hit: in hit mode 2 the first block of hitTarget's rig chosen by
    // hitSelector takes a hit lasting hitDuration seconds.
    int32_t hitMode = 0;
    cCreatureInstance* hitTarget = nullptr;
    BlockSelector hitSelector{};
    float hitDuration = 1.5f;
    // The value the binding threshold is compared with (none until given).
    float bindingValue = 0;
    uint8_t hasBindingValue = 0;
    JointTouchBits touchBits;
    uint8_t mGaitEnabled = 1;
    float motionMeasure = 0;
    float smoothedMotionMeasure = 0;
    float slopeFactor = 1;
    uint8_t velocityGiven = 0;
    float planarVelocity[2] = {0, 0};
    float turnRate = 0;
    CreatureStepCallback eventCallback = nullptr;
    CreatureGameplayCallback gameplayCallback = nullptr;
    float lastStepPosition[3] = {0, 0, 0};
    float lastStepOrientation[4] = {0, 0, 0, 1};
    float stepLocalVelocity[3] = {0, 0, 0};
    float stepTurnRate = 0;
    float stepLocalAcceleration[3] = {0, 0, 0};
    float stepTurnAcceleration = 0;
    CreatureGroundQuery ground{};
    bool hasGround = false;

    std::vector<CreatureJoint> joints;
    // The body solver's state (its links point into joints; a new joint list empties it).
    ProceduralAnim::BodySolverState solverState;
    std::vector<CreaturePairRecord> pairRecords;
    cAnimatedCreature* creature = nullptr;
    // The creature's model binding (owned by the animation world, not by the body).
    cCreatureModelInstance* modelInstance = nullptr;
    // What the creature hands over every frame: its switches and values, its level masks, and
    // for a look target on another creature that creature's body (not counted: the creature
    // holds its target), the value for kind 2 and the block selector it names.
    uint8_t switches[3] = {1, 0, 0};
    int32_t values[2] = {0, -1};
    int32_t levelMasks[3] = {4, -1, -1};
    cCreatureInstance* lookTargetBody = nullptr;
    uint32_t lookTargetValue = 0;
    BlockSelector lookSelector{};
    int32_t skippedUpdates = 0;
    // The foot-step sound settings the game graphics give (a sound id, two switches, two values).
    struct FootStepSound
    {
        int32_t id = -1;
        uint8_t enabled = 1;
        uint8_t second = 0;
        int32_t value = 0;
        int32_t last = 0;
    } footStepSound;
    // The creature's event records that procedural blocks append to while it is evaluated (its
    // table, record size, count and capacity), and the tint the body is drawn with.
    void* eventTable = nullptr;
    int32_t eventRecordSize = 12;
    int32_t* eventCount = nullptr;
    int32_t eventCapacity = 0;
    float tint[3] = {1, 1, 1};
    float lookPoint[3] = {0, -10, 2};
    float lookRotation[4] = {0, 0, 0, 1};
    int32_t lookMode = 0;
    uint8_t followGround = 1;
    uint8_t groundFeet = 1;
    uint8_t stepEvents = 1;
    int32_t footEntryCount = 0;
    int32_t limbEntryCount = 0;
    std::string gaitSuffix;
    uint8_t robotGaits = 0;
    uint8_t epicGaits = 0;
    uint32_t rowLoaded[kGaitRows] = {};
    float rowWeights[kGaitRows][ProceduralAnim::kGaitVariants] = {};
    float rowCompanion[kGaitRows][ProceduralAnim::kGaitVariants] = {};
    std::unique_ptr<ProceduralAnim::IGaitMixer> gaitMixer;
    std::unique_ptr<ProceduralAnim::ILocomotionDriver> driver;
    // The sounds and effects the animations' events started and that still run.
    ProceduralAnim::RunningAnimEvents runningEvents;

    // Hit state.
    uint8_t springsEnabled = 1;
    float springCarry = 0;
    std::vector<HitSpring> extraSprings;
    int32_t hitChainJoint = -1;
    float pushDirection[3] = {0, 0, 0};
    float pushMagnitude = 0;
    float hitTimeLeft = 0;
    float pushDelay = 0;
    float pushTimeLeft = 0;
    HitSpring springA;
    HitSpring springB;
    // Sub-steps of the last UpdateHitSprings (count and length).
    int32_t lastSpringSteps = 0;
    float lastSpringStep = 0;

private:
    ~cCreatureInstance();
    void FillJoints();
    void CreateLimbEntries();
    bool RigBodyFlag() const;

    cCreatureRig* mRig = nullptr;
    cCreatureInstance* mLinkedBody = nullptr;
    AttachmentTable mAttachments;
    int32_t mRefCount = 0;
    uint8_t mBound = 0;
    bool mDestroying = false;
};
