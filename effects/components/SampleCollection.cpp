/*
 * Builds a small effect collection in code, together with the 16 by 16 height image that one of
 * its maps refers to. Descriptions are allocated and handed to the collection first; the indices
 * that come back go into component entries, which are then grouped into named effects. Maps,
 * textures and sounds are tied in by name hashes instead of indices. Some links between effects
 * are literal indices, so the order in which effects are added is part of the data.
 */
#include "effects/components/SampleCollection.h"

#include "effects/components/Attach.h"
#include "effects/components/EmitterDescriptions.h"
#include "effects/components/MetaParticles.h"
#include "effects/components/ModelComponent.h"
#include "effects/components/ParticlesDescription.h"
#include "effects/components/Ribbon.h"
#include "effects/components/SmallDescriptions.h"
#include "effects/core/EffectCollection.h"
#include "effects/resources/LightData.h"
#include "effects/resources/MapDescription.h"
#include "effects/resources/MaterialDescription.h"
#include "effects/world/EffectsManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

namespace Plexa
{

SampleImage SampleHeightImage()
{
    SampleImage image;
    // The height map description takes its mImageId from this value, so the image and the map stay
    // in step if the name changes.
    image.mInstance = Zo::StdC::FNV1HashString8NoCase("sample_heights");
    image.mWidth = image.mHeight = 16;
    // Rows form the outer loop, so cell (x, y) lands at y * 16 + x. The largest value is 8 * 15 +
    // 4 * 15 = 180, which fits a byte; steeper factors could wrap in the cast.
    for (uint32_t y = 0; y < image.mHeight; ++y)
        for (uint32_t x = 0; x < image.mWidth; ++x)
            image.mPixels.push_back(uint8_t(8 * x + 4 * y));
    return image;
}

namespace
{

// Pairs a component type with an index. Nothing here checks that the index came from a description
// of that type, so the caller must match them. With type 0, used below for nesting, the index is
// that of an effect.
EffectComponentEntry Use(uint32_t type, int32_t index)
{
    EffectComponentEntry entry;
    entry.mType = type;
    entry.mDescriptionIndex = index;
    // A range wide enough for the bands of the effects built here; "sample_banded" narrows it on
    // single entries afterwards.
    entry.mLodMin = 1;
    entry.mLodMax = 255;
    return entry;
}

// The record is added before it is named because SetEffectName needs the new index. The index is
// also returned, so that a later description can refer to the effect without a literal.
int32_t AddEffect(cEffectCollection& collection, const char* name, std::vector<EffectComponentEntry> entries)
{
    EffectRecord record;
    record.mComponents = std::move(entries);
    const int32_t index = collection.AddEffect(record);
    collection.SetEffectName(name, index);
    return index;
}

// Adds the description of its type (a new one holds no reference until the collection's).
template <class D>
int32_t Add(cEffectCollection& collection, D* description)
{
    // The type comes from D, so a description can't be filed under another type than its own.
    return collection.AddDescription(D::kComponentType, description);
}

} // namespace

uint32_t SampleCollectionInstance()
{
    return Zo::StdC::FNV1HashString8NoCase("sample");
}

// Expects an empty collection and should run once on it, since literal effect indices are used
// below: "cryosfootstep" must be 2, "puddle_stomp" 3 and "sample_spark" 7. Adding, removing or
// moving an effect ahead of these means updating the literals. Within the function, each
// description is added before the effect that uses it, because the entry needs its index.
void BuildSampleCollection(cEffectCollection& collection)
{
    const uint64_t textureSpark = Zo::StdC::FNV1HashString8NoCase("spark");
    const uint64_t textureSnow = Zo::StdC::FNV1HashString8NoCase("snowflake");

    auto* material = new MaterialDescription;
    material->mMaterialId = Zo::StdC::FNV1HashString8NoCase("effects_additive");
    material->mShaderId = Zo::StdC::FNV1HashString8NoCase("additive");
    MaterialParam texture;
    texture.mNameId = Zo::StdC::FNV1HashString8NoCase("diffuse");
    texture.mKind = MaterialParam::kTexture;
    texture.mValue = textureSpark;
    // The list stores a copy, so the parameter has to be complete before this call.
    material->mParams.push_back(texture);
    collection.AddResourceDescription(MaterialDescription::kResourceType, material);

    auto* light = new LightData;
    light->mLightType = LightData::kTypePoint;
    light->mLife = 0.5f;
    light->mRepeat = 1;
    light->mColors = {{1.0f, 0.8f, 0.4f}, {1.0f, 0.3f, 0.1f}};
    light->mFlags = LightData::kFlagAnimated;
    light->mRange = 6.0f;
    const int32_t lightIndex = Add(collection, light);

    auto* meta = new MetaParticlesDescription;
    meta->mRateCurve = {80.0f};
    // A slab 20 by 20 units wide and 2 thick, 8 to 10 units up, so the blizzard starts overhead.
    meta->mSourceBoxMin = {-10.0f, -10.0f, 8.0f};
    meta->mSourceBoxMax = {10.0f, 10.0f, 10.0f};
    const int32_t metaIndex = Add(collection, meta);

    auto* snow = new FastParticlesDescription;
    snow->mDrawSettings.mFirstKey = textureSnow;
    snow->mDrawSettings.mDrawMode = 4; // additive
    snow->mForce = {0.0f, 0.0f, -2.0f};
    const int32_t snowIndex = Add(collection, snow);

    auto* decal = new DecalDescription;
    decal->mDrawSettings.mFirstKey = Zo::StdC::FNV1HashString8NoCase("frost_print");
    decal->mLife = 3.0f;
    const int32_t decalIndex = Add(collection, decal);

    auto* distribute = new DistributeDescription;
    distribute->mEmitCount = 6;
    distribute->mSizeCurve = {1.0f, 0.0f};
    distribute->mDrawSettings.mFirstKey = textureSpark; // quads of the spark texture
    const int32_t distributeIndex = Add(collection, distribute);

    auto* sound = new SoundDescription;
    sound->mSoundId = Zo::StdC::FNV1HashString8NoCase("overdrive_end");
    sound->mFlags = SoundDescription::kFlagStopMessage;
    const int32_t soundIndex = Add(collection, sound);

    auto* shake = new ShakeDescription;
    shake->mLength = 0.4f;
    shake->mAmplitudeCurve = {1.0f, 0.0f};
    const int32_t shakeIndex = Add(collection, shake);

    auto* camera = new CameraDescription;
    // The curve dips from 60 to 55 and ends where it began, so the last key leaves no offset from
    // the first.
    camera->mCurves[4] = {60.0f, 55.0f, 60.0f};
    const int32_t cameraIndex = Add(collection, camera);

    auto* screen = new ScreenDescription;
    screen->mMode = 2; // tint
    screen->mColorCurve = {{0.6f, 0.8f, 1.0f}};
    // Starting and ending at 0 lets the tint fade in and out without a jump; cScreenRuntime
    // samples this curve over its normalised time.
    screen->mStrengthCurve = {0.0f, 0.5f, 0.0f};
    const int32_t screenIndex = Add(collection, screen);

    auto* game = new GameDescription;
    game->mFlags = 0x8; // the message when the component starts
    game->mMessageId = Zo::StdC::FNV1HashString8NoCase("overdriveended");
    game->mText = "overdrive_end";
    const int32_t gameIndex = Add(collection, game);

    // Two maps: the procedural test pattern and an 8-bit height map over a 16-unit square.
    auto* pattern = new MapDescription;
    pattern->mMapId = Zo::StdC::FNV1HashString8NoCase("sample_pattern");
    pattern->mMapType = MapDescription::kTestPattern;
    collection.AddResourceDescription(MapDescription::kResourceType, pattern);
    auto* heights = new MapDescription;
    heights->mMapId = Zo::StdC::FNV1HashString8NoCase("sample_heights");
    heights->mMapType = MapDescription::kImage8;
    // The whole image is built just to read its hash. The pixels are not stored in the
    // description; only the key links the two.
    heights->mImageId = SampleHeightImage().mInstance; // group 0
    heights->mFlags = MapDescription::kFlagWrap;
    // Gives mBounds the values -8, -8, 8, 8: the two minimums, then the two maximums. Over 16
    // units, the 16 cells of the image come to one unit each.
    for (int i = 0; i < 2; ++i)
        heights->mBounds[i] = -8.0f, heights->mBounds[2 + i] = 8.0f;
    collection.AddResourceDescription(MapDescription::kResourceType, heights);

    // Particles: frost flakes injected over the pattern map, a splash ring and tiled sparks.
    auto* frost = new ParticlesDescription;
    frost->mFlags = ParticlesDescription::kInject | ParticlesDescription::kMapEmitHeight;
    frost->mRateCurve = {12.0f};
    frost->mLoopCount = 1;
    frost->mLife[0] = 0.6f, frost->mLife[1] = 1.0f;
    frost->mSourceBoxMin = {-0.3f, -0.3f, 0.0f};
    frost->mSourceBoxMax = {0.3f, 0.3f, 0.1f};
    frost->mSizeCurve = {0.2f, 0.05f};
    frost->mAlphaCurve = {1.0f, 0.0f};
    frost->mColorCurve = {{0.8f, 0.9f, 1.0f}};
    frost->mDrawSettings.mFirstKey = textureSnow;
    // The description was already handed over, so this read, like the one of heights below, relies
    // on the collection keeping it alive.
    frost->mEmitMapKey = pattern->mMapId;
    const int32_t frostIndex = Add(collection, frost);
    auto* splash = new ParticlesDescription;
    splash->mFlags = ParticlesDescription::kInject;
    splash->mRateCurve = {24.0f};
    splash->mLoopCount = 1;
    splash->mSourceRadius = 0.0f; // a flat ring
    splash->mSourceBoxMin = {-0.5f, -0.5f, 0.0f};
    splash->mSourceBoxMax = {0.5f, 0.5f, 0.0f};
    splash->mSpeed[0] = 2.0f, splash->mSpeed[1] = 3.5f;
    splash->mForce = {0.0f, 0.0f, -9.8f};
    splash->mDrag = 0.4f;
    splash->mSizeCurve = {0.3f, 0.6f};
    splash->mAlphaCurve = {0.8f, 0.0f};
    splash->mDrawSettings.mFirstKey = textureSnow;
    // Ties the splash to the sloped height map, while the frost uses the pattern map for emission.
    splash->mCollideMapKey = heights->mMapId;
    const int32_t splashIndex = Add(collection, splash);
    auto* sparks = new ParticlesDescription;
    sparks->mRateCurve = {40.0f, 10.0f};
    // Two loops of 0.5 give one second of emission, with the rate curve going from 40 to 10.
    sparks->mLoopDuration = 0.5f;
    sparks->mLoopCount = 2;
    sparks->mLife[0] = 0.3f, sparks->mLife[1] = 0.5f;
    sparks->mEmitDirMin = {-1.0f, -1.0f, 0.5f};
    sparks->mEmitDirMax = {1.0f, 1.0f, 1.0f};
    sparks->mSpeed[0] = 4.0f, sparks->mSpeed[1] = 6.0f;
    sparks->mStretch = 2.0f; // streaks of two to three times their size
    // 4 by 2 tiles make 8 frames, which at 16 frames a second take 0.5 s, the longest life set
    // above. A spark that lives 0.3 s gets through about 4.8 frames.
    sparks->mFramesU = 4;
    sparks->mFramesV = 2;
    sparks->mFrameRate = 16.0f;
    sparks->mColorCurve = {{1.0f, 0.9f, 0.5f}, {1.0f, 0.3f, 0.1f}};
    sparks->mDrawSettings.mFirstKey = textureSpark;
    sparks->mDrawSettings.mDrawMode = 4; // additive
    const int32_t sparksIndex = Add(collection, sparks);

    // Effects whose names the game plays; the sequence refers to the effect index of
    // "puddle_stomp" (3, added in this order).
    auto* sequence = new SequenceDescription;
    // Step 0 sets only a duration, with both ends of its range at 0.1; step 1 names
    // "puddle_stomp", which therefore follows 0.1 after the sequence starts. A first duration of
    // -1 lets a step run until its effect ends.
    sequence->mSteps.resize(2);
    sequence->mSteps[0].mDuration[0] = sequence->mSteps[0].mDuration[1] = 0.1f;
    sequence->mSteps[1].mDuration[0] = -1.0f;
    sequence->mSteps[1].mEffectIndex = 3;
    const int32_t sequenceIndex = Add(collection, sequence);

    // The index -1 refers to no description added here. The effect still takes effect index 0, so
    // dropping it would shift the literal indices used elsewhere.
    AddEffect(collection, "broken_effect", {Use(LightData::kComponentType, -1)});
    AddEffect(collection, "hazard_blizzard", {Use(MetaParticlesDescription::kComponentType, metaIndex),
                                              Use(FastParticlesDescription::kComponentType, snowIndex)});
    AddEffect(collection, "cryosfootstep", {Use(DecalDescription::kComponentType, decalIndex),
                                            Use(ParticlesDescription::kComponentType, frostIndex)});
    AddEffect(collection, "puddle_stomp", {Use(DistributeDescription::kComponentType, distributeIndex),
                                           Use(ParticlesDescription::kComponentType, splashIndex)});
    // The second entry nests "puddle_stomp" directly, and the sequence plays it again after its
    // first step. Since that effect contains the splash too, the splash description is reached
    // three times: by the nested effect, by the sequence and by the last entry.
    AddEffect(collection, "diving_water_splash", {Use(SequenceDescription::kComponentType, sequenceIndex),
                                                  Use(0, 3),
                                                  Use(ParticlesDescription::kComponentType, splashIndex)});
    AddEffect(collection, "wading_water_foam", {Use(ScreenDescription::kComponentType, screenIndex)});
    AddEffect(collection, "overdrive_end", {Use(SoundDescription::kComponentType, soundIndex),
                                            Use(ShakeDescription::kComponentType, shakeIndex),
                                            Use(GameDescription::kComponentType, gameIndex)});
    AddEffect(collection, "sample_spark", {Use(LightData::kComponentType, lightIndex),
                                           Use(CameraDescription::kComponentType, cameraIndex),
                                           Use(ParticlesDescription::kComponentType, sparksIndex)});

    // An effect with three LOD bands: snow near, the light in the first two bands, the decal
    // only while application flag 0 is set, and a probability group choosing the shake or the
    // sound (half and half).
    EffectRecord banded;
    banded.mLodDistances = {0.0f, 20.0f, 60.0f, 200.0f};
    banded.mAppFlagMask = 0x1;
    EffectComponentEntry nearEntry = Use(FastParticlesDescription::kComponentType, snowIndex);
    // The upper limit is exclusive going by the bands described above: 1 up to 2 is the first band
    // alone, 0 to 20, and the light's 1 up to 3 adds the second, 20 to 60.
    nearEntry.mLodMax = 2;
    EffectComponentEntry lightEntry = Use(LightData::kComponentType, lightIndex);
    lightEntry.mLodMax = 3;
    lightEntry.mPoints = {{1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f}};
    EffectComponentEntry flaggedEntry = Use(DecalDescription::kComponentType, decalIndex);
    // The mask picks the bit to test and the value is what it must equal, so a mask of 1 with a
    // value of 0 would ask for the flag to be clear.
    flaggedEntry.mAppFlagMask = 0x1;
    flaggedEntry.mAppFlagValue = 0x1;
    EffectComponentEntry shakeEntry = Use(ShakeDescription::kComponentType, shakeIndex);
    EffectComponentEntry soundEntry = Use(SoundDescription::kComponentType, soundIndex);
    shakeEntry.mChoiceGroup = soundEntry.mChoiceGroup = 1;
    // The two shares are 32768 of 65536 each, so they add up to the full range; changing one calls
    // for changing the other.
    shakeEntry.mProbability = soundEntry.mProbability = 32768;
    // The entries are copied here, so changes to them have to come before this line.
    banded.mComponents = {nearEntry, lightEntry, flaggedEntry, shakeEntry, soundEntry};
    collection.SetEffectName("sample_banded", collection.AddEffect(banded));

    // A trail of the spark texture, the renderer's built-in cube as a pulsing model, and an
    // attach that carries "sample_spark" (effect 7) along three path keys.
    auto* trail = new RibbonDescription;
    trail->mDrawSettings.mFirstKey = textureSpark;
    trail->mDrawSettings.mDrawMode = 4; // additive
    trail->mSegments = 30;
    // 30 segments of 0.1 make a trail 3 units long at most.
    trail->mSegmentLength = 0.1f;
    trail->mWidthCurve = {0.3f, 0.05f};
    trail->mLengthAlphaCurve = {1.0f, 0.0f};
    trail->mColorCurve = {{1.0f, 0.9f, 0.5f}};
    const int32_t trailIndex = Add(collection, trail);
    AddEffect(collection, "sample_trail", {Use(RibbonDescription::kComponentType, trailIndex)});

    auto* cube = new ModelDescription;
    cube->mModelId = 0x7F000000; // the key of the renderer's default cube
    cube->mColor = {0.6f, 0.8f, 1.0f};
    ModelModulator pulse;
    pulse.mPeriodRange[0] = 0.8f, pulse.mPeriodRange[1] = 1.2f;
    // The curve starts and ends at 0, so one period joins the next without a jump.
    pulse.mCurve = {0.0f, 1.0f, 0.0f};
    pulse.mParameterId = 1;
    cube->mModulators.push_back(pulse);
    const int32_t cubeIndex = Add(collection, cube);
    AddEffect(collection, "sample_model", {Use(ModelDescription::kComponentType, cubeIndex)});

    auto* carry = new AttachDescription;
    carry->mChildType = 0;
    // With child type 0 this is an effect index, not a description index, and it must stay equal
    // to the position of "sample_spark".
    carry->mChildIndex = 7;
    carry->mRepeatCount = 0;
    carry->mPathKeys = {{{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.0f},
                        {{1.0f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.0f}, 1.0f},
                        {{2.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 2.0f}};
    carry->mAlphaCurve = {1.0f, 0.0f};
    const int32_t carryIndex = Add(collection, carry);
    AddEffect(collection, "sample_attach", {Use(AttachDescription::kComponentType, carryIndex)});

    // Embers: a burst of meta particles each trailing a small fast-particle emitter, bouncing
    // off a floor quad (which sometimes puts them out) and leaving "cryosfootstep" (effect 2)
    // where they die.
    auto* trailSparks = new FastParticlesDescription;
    trailSparks->mRateCurve = {20.0f};
    trailSparks->mLife[0] = 0.2f, trailSparks->mLife[1] = 0.4f;
    trailSparks->mSizeCurve = {0.08f, 0.0f};
    trailSparks->mColorCurve = {{1.0f, 0.7f, 0.3f}};
    trailSparks->mAlphaCurve = {1.0f, 0.0f};
    trailSparks->mDrawSettings.mFirstKey = textureSpark;
    // This emitter is in no effect of its own. It is added before the embers because they need its
    // index as their child.
    const int32_t trailSparksIndex = Add(collection, trailSparks);
    auto* embers = new MetaParticlesDescription;
    embers->mFlags = cMetaParticlesRuntime::kInject | cMetaParticlesRuntime::kCollideSurfaces;
    embers->mRateCurve = {6.0f};
    embers->mLoopCount = 1;
    embers->mLife[0] = 0.8f, embers->mLife[1] = 1.2f;
    embers->mEmitDirMin = {-0.5f, -0.5f, 1.0f};
    embers->mEmitDirMax = {0.5f, 0.5f, 1.0f};
    embers->mSpeed[0] = 3.0f, embers->mSpeed[1] = 5.0f;
    // Minimum and maximum are equal, so every ember starts at one point, half a unit above the
    // floor. If the force acts as an acceleration, one sent straight up at speed 3 is back on the
    // floor after about 0.75 s, within the shortest life of 0.8 s.
    embers->mSourceBoxMin = {0.0f, 0.0f, 0.5f};
    embers->mSourceBoxMax = {0.0f, 0.0f, 0.5f};
    embers->mForce = {0.0f, 0.0f, -9.8f};
    embers->mChildType = FastParticlesDescription::kComponentType;
    embers->mChildIndex = trailSparksIndex;
    embers->mValue5 = 2; // the death effect
    SurfaceReference floor;
    floor.mFlags = 0x1; // bounce
    floor.mSurfaceKey = uint64_t(cEffectsManager::kQuadSurfaceId);
    floor.mBounce = 0.4f;
    floor.mTangentialRetention = 0.8f;
    floor.mKillProbability = 0.3f;
    // Read as a corner and two edges, these span -5 to 5 in x and y at height 0, which centres the
    // floor under the embers' source.
    floor.mPoints = {{-5.0f, -5.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 0.0f}};
    embers->mSurfaces.push_back(floor);
    const int32_t embersIndex = Add(collection, embers);
    AddEffect(collection, "sample_embers", {Use(MetaParticlesDescription::kComponentType, embersIndex)});

    // A disc of 24 spark quads spread evenly (deterministic batches) over a radius of 2, a
    // chime, and a sequence that plays the disc for 0.5 s and then the chime until it ends.
    auto* disc = new DistributeDescription;
    disc->mFlags = 0x80 | 0x2000; // draw quads, seed in batches of 256
    // Well under 256, so the whole disc falls into a single batch.
    disc->mEmitCount = 24;
    disc->mByte3 = 1;     // disc
    disc->mValue4 = 2.0f; // the layout size
    disc->mColorCurve = {{1.0f, 0.9f, 0.6f}};
    disc->mDrawSettings.mFirstKey = textureSpark;
    disc->mDrawSettings.mDrawMode = 4; // additive
    const int32_t discIndex = Add(collection, disc);
    const int32_t discEffect =
        AddEffect(collection, "sample_disc", {Use(DistributeDescription::kComponentType, discIndex)});
    auto* chime = new SoundDescription;
    chime->mSoundId = Zo::StdC::FNV1HashString8NoCase("sample_chime");
    chime->mFlags = SoundDescription::kFlagStopMessage;
    // The value is the bit pattern of the float 1.0, not a count. Another length needs its own
    // pattern, for example 0x3F000000 for 0.5 s.
    chime->mValue3 = 0x3F800000; // lasts 1.0 s
    const int32_t chimeIndex = Add(collection, chime);
    const int32_t chimeEffect =
        AddEffect(collection, "sample_chime", {Use(SoundDescription::kComponentType, chimeIndex)});
    auto* steps = new SequenceDescription;
    steps->mSteps.resize(2);
    steps->mSteps[0].mDuration[0] = steps->mSteps[0].mDuration[1] = 0.5f;
    // The steps use the indices returned by AddEffect, so unlike the first sequence this one
    // survives a change in the order of effects. The disc's 0.5 s and the chime's 1.0 s make about
    // 1.5 s in all.
    steps->mSteps[0].mEffectIndex = discEffect;
    steps->mSteps[1].mDuration[0] = -1.0f;
    steps->mSteps[1].mEffectIndex = chimeEffect;
    const int32_t stepsIndex = Add(collection, steps);
    AddEffect(collection, "sample_sequence", {Use(SequenceDescription::kComponentType, stepsIndex)});
}

} // namespace Plexa
