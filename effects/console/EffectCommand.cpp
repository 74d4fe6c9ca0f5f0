/*
 * Runs one console line against a table of numbered slots, each holding a reference to at most one
 * test effect between commands. The parser fills the command's fields and a mask of the options
 * present, and ParseLine then works through the mask in a fixed order: create or replace the
 * effect, place and scale it, set parameters and overrides, start, stop, and finally clear. Values
 * from an earlier line stay in the fields, so a field is either reset before parsing or read only
 * when its option's bit is set. Without an effect in the slot, the work ends after the step that
 * opens the source in an editor.
 */
#include "effects/console/EffectCommand.h"

#include "effects/console/ScriptLocation.h"

#include "effects/IEffectsGroundQuery.h"
#include "effects/core/EffectMaths.h"
#include "effects/core/VisualEffect.h"
#include "effects/world/CountedRef.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"

#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandArgs.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/time/Random.h"
#include "graphics/core/maths/Transform.h"

#include <string>
#include <vector>

namespace Plexa
{

namespace
{

// Kinds passed to ResolveName, which turns a typed name into an id.
constexpr uint32_t kTextureKind = 0;
constexpr uint32_t kModelKind = 2;
constexpr uint32_t kEffectKind = 19;
// Parameter numbers for SetIntParam; they must agree with the entries of the same names in
// kIntParams.
constexpr int32_t kModelOverride = 0;
constexpr int32_t kTextureOverride = 1;
constexpr int32_t kSelectFrame = 2;
constexpr int32_t kSelectState = 3;

// The names accepted after "-floatParams", with the number handed to SetFloatParam. "positions"
// and "path" are two names for 13. The null entry ends the list.
const LineScript::EnumEntry kFloatParams[] = {
    {"emitStrength", 0},        {"particleSizeScale", 1},   {"particleLifeScale", 2},  {"emitRateScale", 3},
    {"transparency", 4},        {"color", 5},               {"colorList", 6},          {"targetPoint", 7},
    {"explosionLocation", 8},   {"attractorLocation", 9},   {"attractorIntensity", 10}, {"viewRay", 11},
    {"emissionVolume", 12},     {"positions", 13},          {"path", 13},              {"shaderParams", 14},
    {"volume", 15},             {"heightRange", 16},        {"subdivWindow", 17},      {"mapForceScale", 18},
    {"lodDistanceScale", 19},   {"distributeSizeScale", 20}, {"anim0", 21},            {"anim1", 22},
    {"shakeStrength", 23},      {"user1", 24},              {"user2", 25},             {"user3", 26},
    {"user4", 27},              {nullptr, 0}};

// The same for "-intParams" and SetIntParam.
const LineScript::EnumEntry kIntParams[] = {
    {"modelOverride", 0}, {"textureOverride", 1}, {"selectFrame", 2}, {"selectState", 3}, {"distID", 4},
    {"distUpdate", 5},    {"user1", 6},           {"user2", 7},       {"user3", 8},       {"user4", 9},
    {nullptr, 0}};

// True if the option given this bit number in the Define table was on the line.
bool Has(uint32_t mask, int bit) { return (mask >> bit) & 1u; }

class cEffectCommand final : public LineScript::Command
{
public:
    explicit cEffectCommand(cEffectsManager* manager) : mManager(manager)
    {
        // The numbers among the arguments are the presence bits that ParseLine tests, so the two
        // must change together. "-pos" sets bit 0 and sets bit 1 only if z was typed, while
        // "-offset" sets both. "-model" and "-models" share bit 9, and "-texture" and "-textures"
        // share bit 10; whether mNames is empty tells the forms apart. The parser writes through
        // the member addresses given here.
        mArgs.Define(
            "Starts the named effect, or, with no arguments, stops the current effect.",
            {":floatParams", kFloatParams,
             ":intParams", kIntParams,
             "[<effectName:cstring>]", &mEffectName,
             "Set the current effect and start it, or stop the current effect, if no effect name or options given.",
             "-pos^ <x:float> <y:float> [<z:float>^]", 0, &mPosition[0], &mPosition[1], &mPosition[2], 1,
             "Where to place the effect, or move the current effect",
             "-offset^ <p:vector3>^", 0, mPosition, 1, "Where to place the effect, or move the current effect",
             "-scale^ <s:float>", 2, &mScale, "Scale the effect rigidly",
             "-id <n:int>", &mSlot,
             "Apply this command to effect slot 'n'. The default slot is 0. This can be used to run several "
             "effects simultaneously.",
             "-start^", 3, "(Re)start current effect.",
             "-stop^", 4, "Stop current effect.",
             "-hard^", 6, "Modifier on -start or -stop.",
             "-soft^", 5, "Modifier on -start or -stop.",
             "-clear^", 7, "Drop reference to the current effect. (for testing.)",
             "-world <name:cstring>", &mWorldName, "Use given effects world rather than default one.",
             "-edit^", 8, "If file location tracking is on, open effect in editor",
             "-floatParams^ <param:floatParams> <param0:float> ...", 13, &mFloatParam, &mFloats,
             "Set the given float params for the current effect. E.g., -floatParams color 0 1 0, or -floatParams "
             "emitRateScale 2",
             "-intParams^ <param:intParams> <param0:int> ...", 14, &mIntParam, &mInts,
             "Set the given int params for the current effect. E.g., -intParams selectFrame 2",
             "-model^ <name:cstring> [<set:int>]", 9, &mModelName, &mSet, "Set an override model for the current effect.",
             "-texture^ <name:cstring> [<set:int>]", 10, &mTextureName, &mSet,
             "Set an override texture for the current effect.",
             "-models^ <names:string[]> <sets:int[]>", 9, &mNames, &mSets,
             "Set multiple override models for the current effect.",
             "-textures^ <names:string[]> <sets:int[]>", 10, &mNames, &mSets,
             "Set multiple override textures for the current effect.",
             "-frame^ <n:int>", 11, &mFrame, "Select the given texture particle frame.",
             "-state^ <n:int>", 12, &mState, "Select the given state. (See the effect 'states' command).",
             "-paused^ <bool>", 15, &mPaused, "Set whether current effect is paused.",
             "-hidden^ <bool>", 16, &mHidden, "Set whether current effect is hidden.",
             "-seed^ <int>", 17, &mSeed, "Set RNG seed"});
    }

    void ParseLine(LineScript::Line& line) override
    {
        // The command object is used for line after line, so everything read without a presence
        // bit goes back to its default here. Fields such as mScale, mFrame and mSeed are left
        // alone because they are read only when their option is present.
        mEffectName = nullptr;
        mWorldName = nullptr;
        mSlot = 0;
        mSet = -1;
        mModelName = mTextureName = "debug";
        mPosition[0] = mPosition[1] = mPosition[2] = 0.0f;
        mNames.clear();
        mSets.clear();
        mFloats.clear();
        mInts.clear();
        mArgs.Parse(line, mpParser);
        if (!mManager) {
            Print("No effects manager.\n");
            return;
        }
        // Must come before mSlot is turned into a size_t, where -1 would become a huge index, and
        // before the table is resized to slot + 1, at most 1024 entries.
        if (mSlot < 0 || mSlot > kMaxEffectSlot) {
            Print("Effect slot %d is out of range (0 to %d)\n", mSlot, kMaxEffectSlot);
            return;
        }
        const uint32_t options = mArgs.GetPresenceMask();
        const bool hard = Has(options, 6);
        cEffectsWorld* world = mManager->GetWorldByName(mWorldName);
        IEffectsGroundQuery* ground = mManager->GetGroundQuery();
        const size_t slot = size_t(mSlot);
        bool positioned = Has(options, 0);

        // The old effect is stopped and released before the new name is looked up, so a name that
        // isn't found leaves the slot empty and not with the previous effect.
        if (mEffectName) {
            if (slot < mSlots.size() && mSlots[slot]) {
                mSlots[slot]->SetPaused(false);
                mSlots[slot]->Stop(hard ? 1 : 0);
                mSlots[slot].Reset(nullptr);
            }
            if (slot >= mSlots.size())
                mSlots.resize(slot + 1);
            uint64_t id = 0;
            if (world && mManager->ResolveName(kEffectKind, mEffectName, id) && mManager->HasEffect(uint32_t(id), 0)) {
                mSlots[slot].Reset(nullptr);
                cVisualEffect* made = nullptr;
                // CreateEffect hands over a reference in made. The slot has to take its own before
                // that one is released, or the new effect could be destroyed at once.
                if (world->CreateEffect(uint32_t(id), 0, &made) && made) {
                    mSlots[slot].Reset(made);
                    made->Release(); // the slot's reference stays
                }
            }
            // A newly named effect without a position goes to the middle of the ground: bounds of
            // 0 to 100 and 0 to 60 give (50, 30). Setting positioned makes the step below place it
            // and look up its height.
            if (mSlots[slot] && !positioned && ground) {
                float minimum[3], maximum[3];
                ground->GetBounds(minimum, maximum);
                mPosition[0] = 0.5f * (minimum[0] + maximum[0]);
                mPosition[1] = 0.5f * (minimum[1] + maximum[1]);
                positioned = true;
            }
        }
        // The slot may lie beyond the table if no effect was ever named for it; that counts as
        // empty.
        cVisualEffect* effect = slot < mSlots.size() ? mSlots[slot].Get() : nullptr;
        if (positioned && effect) {
            // The ground supplies z only if none was typed and the point is covered. Elsewhere z
            // keeps the 0 set before parsing.
            if (!Has(options, 1) && ground && ground->Covers(mPosition[0], mPosition[1]))
                mPosition[2] = ground->GetHeight(mPosition[0], mPosition[1]);
            Transform placed;
            placed.SetPosition(mPosition);
            effect->SetParentTransform(placed);
        }
        if (Has(options, 2) && effect) {
            // Scales about the command's position: p maps to itself.
            Transform scaled;
            scaled.SetScale(mScale);
            // With scale 2 and p = (10, 0, 0) the offset is 10 x (1 - 2) = -10, and 2 x 10 - 10
            // gives 10 again. If no position is known, p is the origin and the offset is zero.
            const float at[3] = {mPosition[0] * (1.0f - mScale), mPosition[1] * (1.0f - mScale),
                                 mPosition[2] * (1.0f - mScale)};
            scaled.SetPosition(at);
            effect->SetParentTransform(scaled);
        }
        // Done before the check for an effect, so the source of an effect that could not be
        // created can still be opened. It needs a name on the same line.
        if (Has(options, 8) && mEffectName) {
            EffectListEntry source;
            if (mManager->FindEffectSource(&source, mEffectName) && !source.mLocation.empty()) {
                std::string path, lineText;
                SplitScriptLocation(source.mLocation, path, lineText);
                if (!OpenInTextEditor(path, lineText, mpParser))
                    Print("Couldn't open '%s'\n", path.c_str());
            }
        }
        if (!effect)
            return;
        // Parameters, overrides, frame and state are set before the Start below, so the run begins
        // with them already in place.
        if (Has(options, 13))
            effect->SetFloatParam(mFloatParam, mFloats.data(), int32_t(mFloats.size()));
        if (Has(options, 14))
            effect->SetIntParam(mIntParam, mInts.data(), int32_t(mInts.size()));
        // A false result leaves before the start, stop and clear steps. An effect created by this
        // line then stays in its slot, not started.
        if (Has(options, 9) && !Overrides(*effect, kModelKind, kModelOverride, mModelName))
            return;
        if (Has(options, 10) && !Overrides(*effect, kTextureKind, kTextureOverride, mTextureName))
            return;
        if (Has(options, 11))
            effect->SetIntParam(kSelectFrame, &mFrame, 1);
        if (Has(options, 12))
            effect->SetIntParam(kSelectState, &mState, 1);
        if (Has(options, 16))
            effect->SetHidden(mHidden);
        if (Has(options, 15))
            effect->SetPaused(mPaused);
        if (mEffectName || Has(options, 3)) {
            // The seed matters only on a line that also starts the effect, and it is set right
            // before Start so that nothing in this command draws random numbers in between. A
            // negative number wraps: -1 becomes 4294967295.
            if (Has(options, 17)) {
                Zo::StdC::Random generator{uint32_t(mSeed)};
                SeedRandom(generator.GetState());
            }
            effect->Start(hard ? 1 : 0);
        }
        // The command's own word counts as an argument, so a count of 1 is the bare command, which
        // stops slot 0. Coming after Start, "-stop" wins when both are on one line.
        if (line.GetArgumentCount() <= 1 || Has(options, 4))
            effect->Stop(hard ? 1 : 0);
        // Drops just the slot's reference; the table keeps its size. The index is valid because a
        // non-null effect was found there.
        if (Has(options, 7))
            mSlots[slot].Reset(nullptr);
    }

    const char* GetDescription(int32_t mode) override { return mArgs.GetHelp(kEffectCommandName, mode); }

    // What the tests look at.
    cVisualEffect* SlotEffect(size_t slot) const { return slot < mSlots.size() ? mSlots[slot].Get() : nullptr; }
    // Counts empty slots too: naming an effect with "-id 5" in a new command makes this 6, and the
    // table never shrinks.
    size_t SlotCount() const { return mSlots.size(); }

private:
    template <class... A>
    void Print(const char* format, A... args)
    {
        LineScript::PrintToConsoleOutput(mpParser, format, args...);
    }

    // The override parameter from one name and set, or from the lists; false (the command stops)
    // when the lists differ in length.
    bool Overrides(cVisualEffect& effect, uint32_t kind, int32_t parameter, const char* single)
    {
        std::vector<int32_t> values;
        uint64_t id = 0;
        // No list means the single form, sent as the id alone or as id and set. A single name that
        // isn't found changes nothing, yet returns true so that the rest of the line still runs.
        if (mNames.empty()) {
            if (!mManager->ResolveName(kind, single, id))
                return true;
            values.push_back(int32_t(uint32_t(id)));
            if (mSet >= 0)
                values.push_back(mSet);
        } else {
            if (mNames.size() != mSets.size())
                return false;
            // Builds one array of id and set pairs: two names with sets 0 and 1 become id, 0, id,
            // 1. Unlike the single form, a name that isn't found still adds its pair, so the
            // others are sent all the same.
            for (size_t i = 0; i < mNames.size(); ++i) {
                // Cleared for each name, so one that isn't found can't repeat the id of the name
                // before it.
                id = 0;
                mManager->ResolveName(kind, mNames[i].c_str(), id);
                values.push_back(int32_t(uint32_t(id)));
                values.push_back(mSets[i]);
            }
        }
        effect.SetIntParam(parameter, values.data(), int32_t(values.size()));
        return true;
    }

    cEffectsManager* mManager;
    LineScript::CommandArgs mArgs;
    // Indexed by the "-id" number. A null entry is a slot whose effect was cleared, replaced
    // without success or never set.
    std::vector<tCountedRef<cVisualEffect>> mSlots;
    const char* mEffectName = nullptr;
    const char* mWorldName = nullptr;
    const char* mModelName = "debug";
    const char* mTextureName = "debug";
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    float mScale = 1.0f;
    int32_t mSlot = 0;
    int32_t mFrame = 0;
    int32_t mState = 0;
    bool mHidden = false;
    bool mPaused = false;
    int32_t mSeed = 0;
    // -1 means no set was typed, and only the id is then sent.
    int32_t mSet = -1;
    std::vector<std::string> mNames;
    std::vector<int32_t> mSets;
    int32_t mFloatParam = 0;
    std::vector<float> mFloats;
    int32_t mIntParam = 0;
    std::vector<int32_t> mInts;
};

} // namespace

// The command keeps the bare pointer, so manager must outlive it.
LineScript::Command* CreateEffectCommand(cEffectsManager* manager)
{
    return new cEffectCommand(manager);
}

} // namespace Plexa
