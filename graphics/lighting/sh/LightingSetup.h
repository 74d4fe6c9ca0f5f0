#pragma once
// A lighting setup: the lighting of a level or scene as a property list of the lighting
// group describes it (directional lights, a point light, ambient colour, an environment
// expansion assembled from several kinds of sources, the sky model, ground reflection and
// the light-effect parameters), and its reader.

#include "graphics/lighting/sh/SHLightSources.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class cPropertyList;

inline constexpr uint32_t kLightingSetupGroup = 0x40200100;
inline constexpr uint32_t kLightProbeImageType = 0x03E421ED;
inline constexpr uint32_t kCrossCubeImageType = 0x03E421EF;

// Where setups fetch the images of their sources.
class ILightingImageSource
{
public:
    // The image of key, or of key with its type replaced by type; on success handle is what
    // ReleaseImage gives back.
    virtual bool FetchImage(const Zo::ResourceKey& key, uint32_t type, SHImage& image, void*& handle) = 0;
    virtual void ReleaseImage(void* handle) = 0;

protected:
    ~ILightingImageSource() = default;
};

struct cLightingSetup
{
    struct DirectionalLight
    {
        float colour[3] = {0, 0, 0};
        float intensity = 1.0f;
        float direction[3] = {0, 0, -1};
    };

    static constexpr uint32_t kAmbientGiven = 1u << 4;
    static constexpr uint32_t kPointLightGiven = 1u << 5;

    cLightingSetup() = default;
    cLightingSetup(const cLightingSetup& other);
    cLightingSetup& operator=(const cLightingSetup& other);
    ~cLightingSetup();

    // The instance id of the list it was read from (0 without one).
    uint32_t GetInstanceId() const;
    void SetPropertyList(cPropertyList* list);

    cPropertyList* mPropertyList = nullptr;
    uint32_t mFlags = 0; // bit i: directional light i given
    DirectionalLight mDirectional[4];
    float mPointColour[3] = {0, 0, 0};
    float mPointIntensity = 1.0f;
    float mPointRadius = 10.0f;
    float mPointPosition[3] = {0, 0, 0};
    float mAmbient[3] = {0, 0, 0};
    bool mFollowCamera = false;
    std::vector<SHCoefficient> mSH; // polynomial form once read
    float mSkyStrength = 0;
    float mSunFollowCosine = 1.0f;
    float mLobeBrightness = 1.0f;
    float mGroundDiffuse = 0;
    float mGroundMirror = 0;
    float mSkyLobes[3][4] = {};
    float mDayStart = 0.2f;
    float mDayRate = 10.0f;
    float mNightStart = 0.2f;
    float mNightRate = 10.0f;
    float mDayNight[2] = {0, 0};
    float mLightFade[2] = {1000, 0};
    bool mLightEffects = true;
    float mLightEffectColourScale = 0.5f;
    float mLightEffectSize = 40.0f;
};

// Rereads the whole setup from list with expansions of the given order (images through
// images, none when null).
void ReadLightingSetup(cPropertyList* list, cLightingSetup& setup, int order, ILightingImageSource* images);
// Tints, transforms and adds (or multiplies) a source of n*n coefficients into the setup's
// expansion, by the properties of the source's tag.
void AddLightingSetupSource(cLightingSetup& setup, SHCoefficient* source, int order, const cPropertyList* list,
                            uint32_t tag);
