/*
 * Turns a property list into a cLightingSetup. ReadLightingSetup resets the target, reads the
 * lights, then builds each kind of environment source in one scratch buffer and passes it to
 * AddLightingSetupSource, which tints, turns and mirrors it before adding it to, or multiplying it
 * with, what has accumulated. A multiplying source affects everything gathered so far, so the
 * sequence of sources changes the result. Ground reflection follows while the expansion is still
 * in plain coefficients, then the conversion to polynomial form, the scalar settings and a last
 * scale.
 */
#include "graphics/lighting/sh/LightingSetup.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr float kPi = 3.14159274f;

// Property ids of the setups.
constexpr uint32_t kDirectionalBase = 0x100EAB8; // + 3i: direction, colour, intensity
constexpr uint32_t kAmbientColour = 0x100EAB6;
constexpr uint32_t kAmbientIntensity = 0x100EAB7;
constexpr uint32_t kPointPosition = 0x100EAC7;
constexpr uint32_t kPointColour = 0x100EAC8;
constexpr uint32_t kPointIntensity = 0x100EAC9;
constexpr uint32_t kPointRadius = 0x100EACA;
constexpr uint32_t kFollowCamera = 0x100EAC6;
constexpr uint32_t kExplicitCoefficients = 0x100EAC5;
constexpr uint32_t kLightProbe = 0x100EACB;
constexpr uint32_t kCrossCube = 0x477D61D;
constexpr uint32_t kPoissonLobes = 0x100EACD;
constexpr uint32_t kHemispheres = 0x566CAEA;
constexpr uint32_t kConeLights = 0x566CAE9;
constexpr uint32_t kGroundDiffuseColour = 0x100EACE;
constexpr uint32_t kGroundMirrorColour = 0x100EACF;
constexpr uint32_t kFinalScale = 0x100EAC4;
constexpr uint32_t kSkyStrength = 0x2478ED7;
constexpr uint32_t kSunFollowAngle = 0x64DAB03;
constexpr uint32_t kLobeBrightness = 0x696CB45;
constexpr uint32_t kGroundDiffuse = 0x2478EDA;
constexpr uint32_t kGroundMirror = 0x2478EDB;
constexpr uint32_t kSkyLobe1 = 0x2478EDC;
constexpr uint32_t kDayStart = 0x2478EDF;
constexpr uint32_t kDayRange = 0x2478EE0;
constexpr uint32_t kNightStart = 0x2478EE1;
constexpr uint32_t kNightRange = 0x2478EE2;
constexpr uint32_t kDayNightValue = 0x49B94D5;
constexpr uint32_t kLightFadeRange = 0x49B94D6;
constexpr uint32_t kLightEffects = 0x4ADACD8;
constexpr uint32_t kLightEffectColourScale = 0x4ADACD9;
constexpr uint32_t kLightEffectSize = 0x4ADACDA;

// Source tags: the tint is the tag's colour, the transform (turns, mirror, multiply) tag + 1.
constexpr uint32_t kExplicitTag = 0x56784B9;
constexpr uint32_t kProbeTag = 0x56784C9;
constexpr uint32_t kCrossCubeTag = 0x56784D9;
constexpr uint32_t kPoissonTag = 0x56784E9;
constexpr uint32_t kHemisphereTag = 0x56784F9;
constexpr uint32_t kConeTag = 0x5678419;

// A present property of another type reads as its type's empty value; a missing one leaves
// the target alone.
template <typename T, typename Getter>
void Read(const cPropertyList* list, uint32_t id, T& out, Getter get)
{
    T value{};
    if (get(list, id, value))
        out = value;
    else if (list->HasProperty(id))
        out = T{};
}

void ReadFloat(const cPropertyList* list, uint32_t id, float& out) { Read(list, id, out, cPropertyList::GetFloat); }
void ReadBool(const cPropertyList* list, uint32_t id, bool& out) { Read(list, id, out, cPropertyList::GetBool); }

// As Read, for vectors and colours (a mistyped colour reads as white).
template <size_t N, typename Getter>
bool ReadFloats(const cPropertyList* list, uint32_t id, float (&out)[N], Getter get, float empty = 0.0f)
{
    float value[N] = {};
    if (get(list, id, value))
    {
        std::copy(value, value + N, out);
        return true;
    }
    if (!list->HasProperty(id))
        return false;
    // A mistyped property still returns true, so callers treat it as given: a mistyped direction
    // sets its light's flag and leaves a zero vector.
    std::fill(out, out + N, empty);
    return true;
}

void Normalise(float d[3])
{
    // The small term keeps the division finite: a zero vector gets the factor 1 / sqrt(1e-8) =
    // 10000 and stays zero instead of turning into NaN.
    const float s = 1 / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + 1e-8f);
    for (int i = 0; i < 3; ++i)
        d[i] *= s;
}

// False when the key names no image: the source is skipped.
bool FetchAndProject(cPropertyList* list, uint32_t id, uint32_t type, int order, ILightingImageSource* images,
                     SHCoefficient* scratch, bool cube)
{
    Zo::ResourceKey key;
    if (!images || !cPropertyList::GetKey(list, id, key))
        return false;
    SHImage image;
    void* handle = nullptr;
    // A failed fetch returns before ReleaseImage, so only handles of successful fetches are given
    // back.
    if (!images->FetchImage(key, type, image, handle))
        return false;
    if (cube)
    {
        // The cube projection takes the order itself, the probe projection the number of
        // coefficients: for order 3 they get 3 and 9.
        SHProjectCrossCubeMap(image, order, scratch);
        for (int i = 0; i < order * order; ++i)
            for (float& v : scratch[i].v)
                v *= 256.0f;
    }
    else
        SHProjectLightProbe(image, order * order, scratch);
    images->ReleaseImage(handle);
    return true;
}

} // namespace

// The member initialisers run before the body, so the assignment finds a null list pointer to
// replace, not an indeterminate one.
cLightingSetup::cLightingSetup(const cLightingSetup& other) { *this = other; }

// Every field is copied by hand, so a new field must be added here too. ReadLightingSetup also
// resets through this operator, as no move assignment exists; a forgotten field would keep its
// value from the previous list.
cLightingSetup& cLightingSetup::operator=(const cLightingSetup& other)
{
    if (this == &other)
        return *this;
    SetPropertyList(other.mPropertyList);
    mFlags = other.mFlags;
    std::copy(other.mDirectional, other.mDirectional + 4, mDirectional);
    std::memcpy(mPointColour, other.mPointColour, sizeof mPointColour);
    mPointIntensity = other.mPointIntensity;
    mPointRadius = other.mPointRadius;
    std::memcpy(mPointPosition, other.mPointPosition, sizeof mPointPosition);
    std::memcpy(mAmbient, other.mAmbient, sizeof mAmbient);
    mFollowCamera = other.mFollowCamera;
    mSH = other.mSH;
    mSkyStrength = other.mSkyStrength;
    mSunFollowCosine = other.mSunFollowCosine;
    mLobeBrightness = other.mLobeBrightness;
    mGroundDiffuse = other.mGroundDiffuse;
    mGroundMirror = other.mGroundMirror;
    std::memcpy(mSkyLobes, other.mSkyLobes, sizeof mSkyLobes);
    mDayStart = other.mDayStart;
    mDayRate = other.mDayRate;
    mNightStart = other.mNightStart;
    mNightRate = other.mNightRate;
    std::memcpy(mDayNight, other.mDayNight, sizeof mDayNight);
    std::memcpy(mLightFade, other.mLightFade, sizeof mLightFade);
    mLightEffects = other.mLightEffects;
    mLightEffectColourScale = other.mLightEffectColourScale;
    mLightEffectSize = other.mLightEffectSize;
    return *this;
}

// Lets go of the list by the same path that replaces it.
cLightingSetup::~cLightingSetup() { SetPropertyList(nullptr); }

void cLightingSetup::SetPropertyList(cPropertyList* list)
{
    zostl::IntrusivePtrAssign(mPropertyList, list);
}

uint32_t cLightingSetup::GetInstanceId() const
{
    return mPropertyList ? mPropertyList->GetResourceKey().mInstance : 0;
}

// Works on source in place, so the caller's buffer no longer holds the original coefficients
// afterwards. source needs order * order entries.
void AddLightingSetupSource(cLightingSetup& setup, SHCoefficient* source, int order, const cPropertyList* list,
                            uint32_t tag)
{
    const int count = order * order;
    float tint[3];
    // Only red, green and blue are tinted; the fourth lane keeps its value.
    if (cPropertyList::GetColorRGB(list, tag, tint))
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k)
                source[i].v[k] *= tint[k];
    bool multiply = false;
    float transform[3];
    if (cPropertyList::GetVector3(list, tag + 1, transform))
    {
        // The first component counts whole turns: 0.25 becomes 0.25 * 2 * pi, a quarter turn about
        // z.
        if (transform[0] != 0)
            SHRotateZ(transform[0] * 2 * kPi, order, source);
        if (transform[1] > 0)
            SHMirrorZ(order, source);
        multiply = transform[2] != 0;
    }
    // The first source creates the expansion as zeros. A source that multiplies before anything
    // was added therefore works on zeros, not on a neutral one.
    if (setup.mSH.size() < size_t(count))
        setup.mSH.resize(size_t(count), SHCoefficient{});
    if (multiply)
    {
        // The product is written to setup.mSH, so its left operand has to be a copy; otherwise
        // coefficients would be overwritten while still being read.
        const std::vector<SHCoefficient> copy = setup.mSH;
        SHMultiply(order, copy.data(), source, setup.mSH.data());
    }
    else
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k)
                setup.mSH[size_t(i)].v[k] += source[i].v[k];
}

void ReadLightingSetup(cPropertyList* list, cLightingSetup& setup, int order, ILightingImageSource* images)
{
    // Starts from the defaults so that nothing of an earlier list survives. The list is set
    // afterwards because this assignment also clears the pointer.
    setup = cLightingSetup();
    setup.SetPropertyList(list);
    // Set before the null check, so a setup without a list gets the cosine of one degree (about
    // 0.99985) and not the field's initial 1.
    setup.mSunFollowCosine = std::cos(1.0f * 0.017453292f);
    if (!list)
        return;
    // The upper bound matches scratch below, which holds 5 * 5 coefficients.
    order = std::clamp(order, 1, 5);
    const int count = order * order;

    // Lights and ambient colour.
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Each light owns three consecutive ids: light 1 has its direction at base + 3, colour at
        // base + 4 and intensity at base + 5.
        cLightingSetup::DirectionalLight& light = setup.mDirectional[i];
        if (ReadFloats(list, kDirectionalBase + 3 * i, light.direction, cPropertyList::GetVector3))
        {
            // The direction alone decides whether the light counts as given; colour and intensity
            // are read either way. Light 2 sets bit value 4.
            setup.mFlags |= 1u << i;
            Normalise(light.direction);
        }
        ReadFloats(list, kDirectionalBase + 3 * i + 1, light.colour, cPropertyList::GetColorRGB, 1.0f);
        ReadFloat(list, kDirectionalBase + 3 * i + 2, light.intensity);
    }
    if (ReadFloats(list, kAmbientColour, setup.mAmbient, cPropertyList::GetColorRGB, 1.0f))
    {
        // No field holds the ambient intensity, so it is folded into the colour: 0.5 grey with
        // intensity 2 is stored as 1. An intensity without a colour has no effect.
        float intensity = 1.0f;
        ReadFloat(list, kAmbientIntensity, intensity);
        for (float& v : setup.mAmbient)
            v *= intensity;
        setup.mFlags |= cLightingSetup::kAmbientGiven;
    }
    if (ReadFloats(list, kPointPosition, setup.mPointPosition, cPropertyList::GetVector3))
        setup.mFlags |= cLightingSetup::kPointLightGiven;
    ReadFloats(list, kPointColour, setup.mPointColour, cPropertyList::GetVector3);
    ReadFloat(list, kPointIntensity, setup.mPointIntensity);
    ReadFloat(list, kPointRadius, setup.mPointRadius);
    ReadBool(list, kFollowCamera, setup.mFollowCamera);

    // The environment's sources, in order.
    SHCoefficient scratch[25];
    // Needed before each source because the projections add to the buffer and
    // AddLightingSetupSource leaves its altered source behind.
    auto clear = [&] { std::fill(scratch, scratch + 25, SHCoefficient{}); };
    uint32_t elements = 0;
    const float* data = nullptr;

    clear();
    if (cPropertyList::GetArrayColorRGB(list, kExplicitCoefficients, elements, data) && data)
    {
        // Surplus elements are ignored and absent ones stay zero: with order 3, four elements fill
        // coefficients 0 to 3 and leave 4 to 8 empty.
        const uint32_t used = std::min<uint32_t>(elements, uint32_t(count));
        for (uint32_t i = 0; i < used; ++i)
            scratch[i] = SHCoefficient{{data[3 * i], data[3 * i + 1], data[3 * i + 2], 1.0f}};
        // The list holds these in polynomial form. They are converted so that they combine with
        // the other sources, and the sum is converted back once at the end.
        SHFromPolynomialForm(order, scratch);
        AddLightingSetupSource(setup, scratch, order, list, kExplicitTag);
    }
    if (list->HasProperty(kLightProbe))
    {
        clear();
        if (FetchAndProject(list, kLightProbe, kLightProbeImageType, order, images, scratch, false))
            AddLightingSetupSource(setup, scratch, order, list, kProbeTag);
    }
    if (list->HasProperty(kCrossCube))
    {
        clear();
        if (FetchAndProject(list, kCrossCube, kCrossCubeImageType, order, images, scratch, true))
            AddLightingSetupSource(setup, scratch, order, list, kCrossCubeTag);
    }
    if (cPropertyList::GetArrayVector4(list, kPoissonLobes, elements, data) && data)
    {
        clear();
        // Up to 16 lobes fit on the stack; a longer array moves to the vector, which must outlive
        // entries.
        SHCoefficient lobes[16];
        std::vector<SHCoefficient> many;
        SHCoefficient* entries = lobes;
        if (elements > 16)
        {
            many.resize(elements);
            entries = many.data();
        }
        for (uint32_t i = 0; i < elements; ++i)
            std::memcpy(entries[i].v, data + 4 * i, sizeof entries[i].v);
        // Zeroed here because SHPoissonLobesHemisphere leaves its output untouched for orders 1
        // and 2.
        SHCoefficient zonal[5] = {};
        SHPoissonLobesHemisphere(int32_t(std::min<uint32_t>(elements, 1u << 30)), entries, order, zonal);
        // The lobes carry no direction of their own: their joint zonal vector is placed about the
        // single axis (1, 1, 1) / sqrt(3).
        const float s = 1 / std::sqrt(3.0f);
        const float diagonal[3] = {s, s, s};
        SHEvaluateZonal(diagonal, order, zonal, scratch);
        AddLightingSetupSource(setup, scratch, order, list, kPoissonTag);
    }
    if (cPropertyList::GetArrayVector3(list, kHemispheres, elements, data) && data && elements >= 1)
    {
        clear();
        float h[7];
        SHHemisphereZonal(h);
        const float white[3] = {1, 1, 1};
        // The first element colours the upper half and the second the lower; with one element the
        // lower half is white.
        const float* lower = elements >= 2 ? data + 3 : white;
        for (int l = 0; l < order; ++l)
        {
            // Mirroring in z flips the sign of odd bands. With both colours white, odd bands
            // cancel and band 0 becomes 2 * sqrt(pi) = 3.545, the expansion of the constant 1.
            // Index l * (l + 1) is the m = 0 entry of band l.
            const float mirrored = (l & 1) ? -h[l] : h[l];
            for (int k = 0; k < 3; ++k)
                scratch[l * (l + 1)].v[k] += h[l] * data[k] + mirrored * lower[k];
        }
        AddLightingSetupSource(setup, scratch, order, list, kHemisphereTag);
    }
    if (cPropertyList::GetArrayVector4(list, kConeLights, elements, data) && data)
    {
        clear();
        // A cone takes two elements: colour with intensity, then direction with the cosine of its
        // half-angle. The bound drops an unpaired last element, so five elements give two cones.
        for (uint32_t pair = 0; pair + 1 < elements; pair += 2)
        {
            const float* a = data + 4 * pair;
            const float* b = a + 4;
            const SHCoefficient colour{{a[0] * a[3], a[1] * a[3], a[2] * a[3], a[3] * a[3]}};
            float zonal[7];
            SHConeZonal(b[3], zonal);
            float weights[8] = {zonal[0], zonal[1], zonal[2], zonal[3], zonal[4], zonal[5], zonal[6], 0};
            const float direction[3] = {b[0], b[1], b[2]};
            SHAddDirectionalSample(direction, order, colour, weights, scratch);
        }
        AddLightingSetupSource(setup, scratch, order, list, kConeTag);
    }

    // Ground reflection, then the shaders' form.
    float diffuse[3];
    // The diffuse colour switches the reflection on; a mirror colour alone does nothing, and an
    // absent one counts as black. This has to come before the conversion below, because the
    // reflection multiplies plain coefficients.
    if (!setup.mSH.empty() && cPropertyList::GetColorRGB(list, kGroundDiffuseColour, diffuse))
    {
        float mirror[3] = {0, 0, 0};
        cPropertyList::GetColorRGB(list, kGroundMirrorColour, mirror);
        SHAddGroundReflection(order, setup.mSH.data(), SHCoefficient{{diffuse[0], diffuse[1], diffuse[2], 1.0f}},
                              SHCoefficient{{mirror[0], mirror[1], mirror[2], 1.0f}});
    }
    // From here on mSH is in another form, so passing the setup to AddLightingSetupSource again
    // would mix the two.
    if (!setup.mSH.empty())
        SHToPolynomialForm(order, setup.mSH.data());

    // The sky model, fades and light effects.
    ReadFloat(list, kSkyStrength, setup.mSkyStrength);
    // Degrees. A missing property keeps 1, a mistyped one reads as 0 and gives cosine 1; 60 would
    // give 0.5.
    float angle = 1.0f;
    ReadFloat(list, kSunFollowAngle, angle);
    setup.mSunFollowCosine = std::cos(angle * 0.017453292f);
    ReadFloat(list, kLobeBrightness, setup.mLobeBrightness);
    ReadFloat(list, kGroundDiffuse, setup.mGroundDiffuse);
    ReadFloat(list, kGroundMirror, setup.mGroundMirror);
    for (uint32_t i = 0; i < 3; ++i)
        ReadFloats(list, kSkyLobe1 + i, setup.mSkyLobes[i], cPropertyList::GetVector4);
    ReadFloat(list, kDayStart, setup.mDayStart);
    float range = 0;
    if (list->HasProperty(kDayRange))
    {
        ReadFloat(list, kDayRange, range);
        // Stored as a reciprocal: a range of 0.1 gives about 10, the same as the default rate. The
        // small term turns a zero range into a rate of 1000000 instead of infinity.
        setup.mDayRate = 1 / (range + 1e-6f);
    }
    ReadFloat(list, kNightStart, setup.mNightStart);
    if (list->HasProperty(kNightRange))
    {
        range = 0;
        ReadFloat(list, kNightRange, range);
        setup.mNightRate = 1 / (range + 1e-6f);
    }
    ReadFloats(list, kDayNightValue, setup.mDayNight, cPropertyList::GetVector2);
    ReadFloats(list, kLightFadeRange, setup.mLightFade, cPropertyList::GetVector2);
    ReadBool(list, kLightEffects, setup.mLightEffects);
    ReadFloat(list, kLightEffectColourScale, setup.mLightEffectColourScale);
    ReadFloat(list, kLightEffectSize, setup.mLightEffectSize);

    // Scales only the expansion, not the directional, point or ambient light. GetFloat is called
    // directly so that a mistyped property leaves the expansion alone; ReadFloat would make the
    // factor 0.
    float scale = 1;
    if (cPropertyList::GetFloat(list, kFinalScale, scale))
        for (SHCoefficient& c : setup.mSH)
            for (float& v : c.v)
                v *= scale;
}
