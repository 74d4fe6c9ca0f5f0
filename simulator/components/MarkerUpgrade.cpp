/*
 * Brings an old marker up to date by looking for legacy children in its XML element and writing
 * what they say into the current fields. The hook installed at start-up forwards to
 * UpgradeTarnMarker, which runs the numbered steps in order. The light direction and the plain
 * rotation write the same field, so the first reports whether it did and the second is then
 * skipped. A step whose legacy child is missing leaves the marker as it was.
 */
#include "simulator/components/MarkerUpgrade.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "data/descriptors/level/TarnMarkerUpgrade.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/FieldValueText.h"
#include "simulator/assets/ParseTree.h"
#include "simulator/components/NounHelpers.h"
#include "simulator/components/RotationMath.h"

#include <cmath>
#include <string>

namespace OV {

namespace {

// 2π as the float the conversion divides by.
constexpr float kTwoPi = 6.2831855f;
constexpr uint32_t kFailureNounId = 0xdc401a91u; // "Failure.Noun"

// Multiplies by 360 before dividing by a full turn: 1.5707964 radians gives about 90 degrees.
void StoreDegrees(cTarnMarker& marker, const float radians[3])
{
    marker.mRotDegrees.x = radians[0] * 360.0f / kTwoPi;
    marker.mRotDegrees.y = radians[1] * 360.0f / kTwoPi;
    marker.mRotDegrees.z = radians[2] * 360.0f / kTwoPi;
}

void UpgradeNounKey(cTarnMarker& marker, const cParseTreeNode* element)
{
    const cParseTreeNode* key = FindChildNode(element, "nounDefinitionKey");
    if (!key)
        return;
    const cAsset* current = AssetCatalog::AssetAt(marker.mNounDef.Offset());
    // A noun that resolved to a real asset wins over the legacy key; only a missing one or the
    // failure noun is replaced.
    if (current && current->mId != kFailureNounId)
        return;
    std::string name;
    MakeNounAssetName(key->mValue.c_str(), name);
    // When the name binds to no asset, the marker keeps the reference it had.
    if (cAsset* noun = AssetCatalog::BindAssetName(name.c_str()))
        marker.mNounDef.SetOffset(AssetCatalog::SlotOf(noun));
}

// True means a direction child was found and the rotation written, which keeps step 2 from
// overwriting it.
bool UpgradeLightDirection(cTarnMarker& marker, const cParseTreeNode* element)
{
    const cParseTreeNode* light = FindChildNode(element, "parallelLightData");
    const cParseTreeNode* direction = light ? FindChildNode(light, "direction") : nullptr;
    if (!direction)
        return false;
    cOVVector3 d{0.0f, 0.0f, 0.0f};
    // Describes a single 12-byte vector to the general field parser; built once, on the first
    // light that needs it.
    static const FieldDescriptor kVector = [] {
        FieldDescriptor f{};
        f.mTypeName = "cOVVector3";
        f.mTypeId = Zo::StdC::FNV1HashString8NoCase("cOVVector3");
        f.mElementSize = 12;
        f.mCount = 1;
        return f;
    }();
    ParseFieldValueText(direction->mValue.c_str(), kVector, &d);
    // The small term keeps the root above zero. A direction of (0, 0, 2) gets a scale of about
    // 0.5, while an all-zero one gets 10000 and still stays zero after the multiplication.
    const float scale = 1.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z + 1e-8f);
    const float to[3] = {d.x * scale, d.y * scale, d.z * scale};
    const float axis[3] = {0.0f, 0.0f, 1.0f};
    float q[4];
    ShortestArcRotation(q, axis, to);
    float radians[3];
    QuaternionToEuler(radians, q[0], q[1], q[2], q[3]);
    StoreDegrees(marker, radians);
    return true;
}

void UpgradeRotation(cTarnMarker& marker, const cParseTreeNode* element)
{
    const cParseTreeNode* rot = FindChildNode(element, "rot");
    if (!rot)
        return;
    // Up to four numbers apart by white space, as a "%f %f %f %f" scan reads them: the scan
    // stops at the first text that is no number.
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int count = 0;
    const char* at = rot->mValue.c_str();
    while (count < 4)
    {
        const char* end = at;
        const double value = Zo::StdC::Atof(at, &end);
        // An unmoved end pointer means that nothing was read, at the end of the text or at a word;
        // without this exit the loop would never advance.
        if (end == at)
            break;
        // Atof reads the sign and digits only; a lone sign or "." scans nothing.
        bool digits = false;
        for (const char* p = at; p < end; ++p)
            digits = digits || (*p >= '0' && *p <= '9');
        if (!digits)
            break;
        values[count++] = float(value);
        at = end;
    }
    if (count == 4)
    {
        float radians[3];
        // The text has w first but the conversion takes it last, hence the shifted order: "1 0 0
        // 0" passes (0, 0, 0, 1), no rotation.
        QuaternionToEuler(radians, values[1], values[2], values[3], values[0]);
        StoreDegrees(marker, radians);
        return;
    }
    // "0 90" gives (0, 90, 0), and a rot child with no readable number sets all three angles to 0.
    marker.mRotDegrees = cOVVector3{values[0], values[1], values[2]};
}

void UpgradeHook(void* record, const void* element, int32_t fromVersion, int32_t toVersion)
{
    UpgradeTarnMarker(*static_cast<cTarnMarker*>(record), static_cast<const cParseTreeNode*>(element), fromVersion,
                      toVersion);
}

} // namespace

void UpgradeTarnMarker(cTarnMarker& marker, const cParseTreeNode* element, int32_t fromVersion, int32_t toVersion)
{
    if (!element)
        return;
    bool rotationSet = false;
    // The end is exclusive: from 1 to 3 runs steps 1 and 2. A negative start counts as 0, and step
    // numbers above 2 change nothing.
    for (int32_t step = fromVersion < 0 ? 0 : fromVersion; step < toVersion; ++step)
    {
        switch (step)
        {
        case 0: UpgradeNounKey(marker, element); break;
        case 1: rotationSet = UpgradeLightDirection(marker, element); break;
        case 2:
            if (!rotationSet)
                UpgradeRotation(marker, element);
            break;
        default: break;
        }
    }
}

void InstallMarkerUpgrade()
{
    SetTarnMarkerUpgrade(&UpgradeHook);
}

namespace {

// The comma expression exists for its side effect: initialising this constant installs the hook
// before main code relies on it.
[[maybe_unused]] const bool gInstalled = (InstallMarkerUpgrade(), true);

} // namespace

} // namespace OV

// Keeps the installation in every program that links the components (see CMakeLists.txt).
extern "C" const int qm_marker_upgrade_anchor = 1;
