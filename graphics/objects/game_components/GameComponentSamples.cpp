#include "graphics/objects/game_components/GameComponentSamples.h"

#include "graphics/objects/game_components/BeamDescription.h"
#include "graphics/objects/game_components/GameModelDescription.h"
#include "graphics/objects/game_components/SplitController.h"
#include "graphics/objects/game_components/SplitterDescription.h"
#include "graphics/objects/game_components/TextDescription.h"
#include "graphics/objects/game_components/VolumeDescription.h"

#include "effects/core/EffectCollection.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <initializer_list>
#include <vector>

namespace GameComponents
{

namespace
{

// An effect of the given components, each of one type, drawn at every level of detail.
void AddEffect(Plexa::cEffectCollection& collection, const char* name, uint32_t type,
               std::initializer_list<int32_t> indices)
{
    Plexa::EffectRecord record;
    for (const int32_t index : indices) {
        Plexa::EffectComponentEntry entry;
        entry.mType = type;
        entry.mDescriptionIndex = index;
        entry.mLodMin = 1;
        entry.mLodMax = 255;
        record.mComponents.push_back(entry);
    }
    collection.SetEffectName(name, collection.AddEffect(record));
}

void AddEffect(Plexa::cEffectCollection& collection, const char* name, uint32_t type, int32_t index)
{
    AddEffect(collection, name, type, {index});
}

} // namespace

void AddSampleEffects(Plexa::cEffectCollection& collection)
{
    auto* beam = new cBeamDescription;
    beam->mSegments = 16;
    beam->mSizeCurve = {0.5f, 1.0f, 0.5f};
    beam->mColorCurve = {{0.4f, 0.7f, 1.0f}};
    beam->mFadeInRate = beam->mFadeOutRate = 4.0f;
    beam->mShape.mOffset = 0.2f;
    beam->mShape.mOffsetRate = 10.0f;
    beam->mDrawSettings.mFirstKey = Zo::StdC::FNV1HashString8NoCase("spark");
    AddEffect(collection, "sample_beam", kBeamType, collection.AddDescription(kBeamType, beam));

    auto* text = new cTextDescription;
    text->mText = u"Quillmoor";
    text->mPointSize = 14.0f;
    text->mLifeRate = 0.5f;
    text->mFlags = cTextDescription::kFlagCentreH | cTextDescription::kFlagAligned;
    text->mAlphaCurve = {1.0f, 0.0f};
    AddEffect(collection, "sample_text", kTextType, collection.AddDescription(kTextType, text));

    auto* volume = new cVolumeDescription;
    volume->mSliceSpacing = 0.2f;
    AddEffect(collection, "sample_volume", kVolumeType, collection.AddDescription(kVolumeType, volume));

    auto* splitter = new cSplitterDescription;
    splitter->mKernel.mKind = SplitKernel::kPlane;
    splitter->mKernel.mBase.mValues[2] = 1.0f; // the plane z = 0
    splitter->mKernel.mVary.mValues[3] = 0.1f;
    const int32_t splitterIndex = collection.AddResourceDescription(kSplitterResourceType, splitter);
    auto* model = new cGameModelDescription;
    model->mModelInstance = 0x7F000000; // the key of the renderer's default cube
    model->mModelGroup = 0;
    model->mSplitters.push_back({splitterIndex, 2, 3});
    GameModelSplit split;
    split.mMode = GameModelSplit::kStatic;
    split.mPieces = {0, 1};
    model->mSplits.push_back(split);
    AddEffect(collection, "sample_gameModel", kGameModelType, collection.AddDescription(kGameModelType, model));
    // The controller a control split's child effect would carry; it stores no bytes.
    collection.AddDescription(kSplitControllerType, new cSplitControllerDescription);
}

// The combat text: one text label each, centred 60 pixels above the point its server event
// places it at (the top of the creature hit or healed, clear of its overhead name and bars), in
// the UI's "CombatText" style (its glyphs outlined in black), drawn for 1 s and fading out over
// its second half; the server event's text ("- 90", "Dodge") replaces the label's own.
// One palette: damage the local player deals gold, damage done to the local player and its
// allies red, absorbs blue, heals green, the rest pale grey; criticals half as large again.
void AddCombatTextEffects(Plexa::cEffectCollection& collection)
{
    // The id of "CombatText" in the UI's text styles (Fonts/UITextStyles.styles).
    constexpr uint64_t kCombatTextStyle = 0x0362D0F0;
    struct Look
    {
        const char* mName;
        Float3 mColour;
        float mPointSize;
    };
    constexpr Float3 kGold{1.0f, 0.8f, 0.2f};
    constexpr Float3 kRed{1.0f, 0.25f, 0.2f};
    constexpr Float3 kBlue{0.45f, 0.75f, 1.0f};
    constexpr Float3 kGreen{0.3f, 1.0f, 0.35f};
    constexpr Float3 kGrey{0.85f, 0.85f, 0.85f};
    constexpr float kSize = 20.0f;
    constexpr float kCritical = 30.0f;
    const Look looks[] = {
        {"combattext_damage", kGold, kSize},
        {"combattext_damage_critical", kGold, kCritical},
        {"combattext_enemy_damage", kRed, kSize},
        {"combattext_enemy_damage_critical", kRed, kCritical},
        {"combattext_absorb", kBlue, kSize},
        {"combattext_absorb_critical", kBlue, kCritical},
        {"combattext_enemy_absorb", kBlue, kSize},
        {"combattext_enemy_absorb_critical", kBlue, kCritical},
        {"combattext_heal", kGreen, kSize},
        {"combattext_critical_heal", kGreen, kCritical},
        {"combattext_dodge", kGrey, kSize},
        {"combattext_deflect", kGrey, kSize},
        {"combattext_resist", kGrey, kSize},
        {"combattext_immune", kGrey, kSize},
        {"combattext_resurrected", kGrey, kSize},
    };
    for (const Look& look : looks) {
        auto* text = new cTextDescription;
        text->mFlags = cTextDescription::kFlagCentreH | cTextDescription::kFlagAligned;
        text->mPointSize = look.mPointSize;
        text->mFontKey = kCombatTextStyle;
        text->mOffset[1] = -60.0f;
        text->mLifeRate = 1.0f;
        text->mColorCurve = {look.mColour};
        text->mAlphaCurve = {1.0f, 1.0f, 0.0f};
        AddEffect(collection, look.mName, kTextType, collection.AddDescription(kTextType, text));
    }

    // The glow a heal plays on its target: three pale green "+" sparks rising past the creature's
    // overhead name and bars, one after another over 0.9 s: the first from 0 to 0.3 s, 46 pixels
    // left of the top and 8 above it, the second to 0.6 s, 46 right and 30 above, the third to
    // 0.9 s, in the middle 92 above (over the combat text's line). Each is at full strength over
    // its third, the next fading in and the one before fading out over the following third, and
    // grows as it rises; 28 points. The heal's amount, when the options show it, is the green
    // combat text, a deeper green than the sparks.
    constexpr Float3 kGlow{0.5f, 1.0f, 0.6f};
    struct Spark
    {
        float mOffset[2];
        std::vector<float> mAlpha;
    };
    const Spark sparks[] = {
        {{-46.0f, -8.0f}, {1.0f, 1.0f, 0.0f, 0.0f}},
        {{46.0f, -30.0f}, {0.0f, 1.0f, 1.0f, 0.0f}},
        {{0.0f, -92.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
    };
    std::vector<int32_t> glow;
    for (const Spark& spark : sparks) {
        auto* text = new cTextDescription;
        text->mText = u"+";
        text->mFlags = cTextDescription::kFlagCentreH | cTextDescription::kFlagAligned;
        text->mPointSize = 28.0f;
        text->mOffset[0] = spark.mOffset[0];
        text->mOffset[1] = spark.mOffset[1];
        text->mLifeRate = 1.0f / 0.9f;
        text->mColorCurve = {kGlow};
        text->mAlphaCurve = spark.mAlpha;
        text->mSizeCurve = {1.0f, 1.25f};
        glow.push_back(collection.AddDescription(kTextType, text));
    }
    AddEffect(collection, "life_healing_target_effect", kTextType, {glow[0], glow[1], glow[2]});
}

} // namespace GameComponents
