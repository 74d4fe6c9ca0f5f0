/*
 * Turns the words of script lines into component entries, draw settings and resource ids for the
 * effect being compiled. Descriptions go to the store, and the parser maps each lowercased name to
 * the index the store gave, so a name must be registered before a line can use it. A component use
 * starts in AddNamedComponent or AddInlineComponent, which fill an entry, and ends in AddEntry,
 * which reads the shared options and appends the entry to mComponents.
 */
#include "effects/core/EffectDescriptionParser.h"

#include "effects/Description.h"
#include "effects/core/EffectMaths.h"
#include "effects/core/IDescriptionStore.h"

#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/CString.h"

#include <algorithm>
#include <cmath>

namespace Plexa
{

namespace
{

// Some modes have two spellings with one value, such as depthDecal and decalDepth, both 3. The
// null name ends the table and must stay last.
const LineScript::EnumEntry kDrawModes[] = {
    {"decal", 0},          {"decalInvertDepth", 1},    {"decalIgnoreDepth", 2},    {"depthDecal", 3},
    {"decalDepth", 3},     {"additive", 4},            {"additiveInvertDepth", 5}, {"additiveIgnoreDepth", 6},
    {"modulate", 7},       {"normalMap", 8},           {"depthNormalMap", 9},      {"normalMapDepth", 9},
    {"alphaTestDissolve", 10}, {"user1", 11},          {"user2", 12},              {"user3", 13},
    {"user4", 14},         {nullptr, 0},
};

// Normalised as v / sqrt(|v|^2 + 1e-8).
void Normalised(float v[3])
{
    // The small term prevents a division by zero: (0, 0, 0) gives a k of about 10000 and stays
    // zero, while (0, 0, 2) becomes very nearly (0, 0, 1).
    const float k = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + 1e-8f);
    for (int i = 0; i < 3; ++i)
        v[i] *= k;
}

} // namespace

size_t cEffectDescriptionParser::NameHash::operator()(const std::string& name) const
{
    return Zo::StdC::FNV1Hash(name.data(), name.size());
}

cEffectDescriptionParser::cEffectDescriptionParser(LineScript::Parser& lineParser, IDescriptionStore& store)
    : mLineParser(lineParser), mStore(store)
{
}

const std::string& cEffectDescriptionParser::Lowered(const char* name)
{
    // The result refers to a shared buffer that the next call overwrites, so a caller that needs
    // the name for longer must copy it. A null name becomes the empty string.
    mNameBuffer.assign(name ? name : "");
    for (char& c : mNameBuffer)
        c = Zo::StdC::ToLowerAscii(c);
    return mNameBuffer;
}

// ---- named descriptions

int32_t cEffectDescriptionParser::FindNamedDescriptionIndex(const char* name, uint32_t type)
{
    if (type >= kNamedTypeCount)
        return -1;
    const NameMap& map = mNamedDescriptions[type];
    const auto found = map.find(Lowered(name));
    return found == map.end() ? -1 : found->second;
}

cDescription* cEffectDescriptionParser::FindNamedDescription(const char* const* arguments, int32_t count,
                                                             uint32_t type)
{
    // The name is the third word, arguments[2], so fewer than three words name nothing.
    if (count < 3 || arguments == nullptr)
        return nullptr;
    const int32_t index = FindNamedDescriptionIndex(arguments[2], type);
    return index < 0 ? nullptr : mStore.GetDescription(index, type);
}

void cEffectDescriptionParser::RegisterNamedDescription(const char* name, uint32_t type, cDescription* description)
{
    if (type >= kNamedTypeCount)
        return;
    NameMap& map = mNamedDescriptions[type];
    // A repeated name returns before the store is touched, so the second description is not added.
    if (map.count(Lowered(name)))
        return; // the first registration wins
    const std::string key = mNameBuffer;
    const int32_t index = mStore.AddDescription(type, description);
    // When the store refuses the description with -1, the name stays free for a later
    // registration.
    if (index >= 0)
        map.emplace(key, index);
}

int32_t cEffectDescriptionParser::FindNamedResourceDescriptionIndex(const char* name, uint32_t type)
{
    if (type >= kNamedResourceTypeCount)
        return -1;
    const NameMap& map = mNamedResourceDescriptions[type];
    const auto found = map.find(Lowered(name));
    return found == map.end() ? -1 : found->second;
}

cDescription* cEffectDescriptionParser::FindNamedResourceDescription(const char* const* arguments, int32_t count,
                                                                     uint32_t type)
{
    if (count < 3 || arguments == nullptr)
        return nullptr;
    const int32_t index = FindNamedResourceDescriptionIndex(arguments[2], type);
    return index < 0 ? nullptr : mStore.GetResourceDescription(index, type);
}

void cEffectDescriptionParser::RegisterNamedResourceDescription(const char* name, uint32_t type,
                                                                cDescription* description)
{
    if (type >= kNamedResourceTypeCount)
        return;
    NameMap& map = mNamedResourceDescriptions[type];
    if (map.count(Lowered(name)))
        return;
    const std::string key = mNameBuffer;
    const int32_t index = mStore.AddResourceDescription(type, description);
    if (index >= 0)
        map.emplace(key, index);
}

// ---- resource names

uint64_t cEffectDescriptionParser::FindResourceId(uint32_t kind, const char* name)
{
    const std::string& lowered = Lowered(name);
    // Sources are tried in order: names set through SetResourceName, then, for materials, the
    // registered resource descriptions of type 1, then the resolver. A set name therefore hides
    // the other two.
    if (kind < kResourceKindCount) {
        const auto found = mResourceNames[kind].find(lowered);
        if (found != mResourceNames[kind].end())
            return found->second;
    }
    if (kind == kResourceMaterial) {
        const auto found = mNamedResourceDescriptions[1].find(lowered);
        if (found != mNamedResourceDescriptions[1].end())
            if (const cDescription* material = mStore.GetResourceDescription(found->second, 1))
                return material->GetResourceId();
    }
    if (mResolver == nullptr)
        return kNoResource;
    uint64_t id = kNoResource;
    // The resolver gets the name as written, while missing names are kept lowercased, so spellings
    // that differ only in case are noted once.
    if (mResolver(mResolverContext, kind, name, id))
        return id;
    if ((mOptions & kOptionNoMissingNames) == 0 && kind < kResourceKindCount)
        mMissingNames[kind].insert(Lowered(name));
    return kNoResource;
}

void cEffectDescriptionParser::SetResourceName(uint32_t kind, const char* name, uint64_t id)
{
    // The last call for a name wins here, unlike named descriptions, where the first does.
    if (kind < kResourceKindCount)
        mResourceNames[kind][Lowered(name)] = id;
}

void cEffectDescriptionParser::SetResolver(Resolver resolver, void* context)
{
    mResolver = resolver;
    mResolverContext = context;
}

const std::set<std::string>& cEffectDescriptionParser::MissingNames(uint32_t kind) const
{
    // The result is a reference, so the empty set must outlive the call.
    static const std::set<std::string> none;
    return kind < kResourceKindCount ? mMissingNames[kind] : none;
}

// ---- options

void cEffectDescriptionParser::ParseTransformOptions(LineScript::Line& line, Transform& placement)
{
    // Options are applied in the order of this function, not their order on the line. Rotations do
    // not commute, so moving one of these blocks changes the result for lines that use several.
    if (const char* const* a = line.GetOption("offset", 1)) {
        float v[3];
        ParseVector3(v, a[0]);
        for (int i = 0; i < 3; ++i)
            placement.mPosition[i] += v[i];
        placement.mFlags |= Transform::kFlagPosition;
        ++placement.mChangeCount;
    }
    struct Align
    {
        const char* mName;
        void (*mBasis)(Matrix3&, const float*);
    };
    const Align aligns[] = {{"alignZTo", &AlignZ}, {"alignXTo", &AlignX}, {"alignYTo", &AlignY}};
    // The vector is brought to unit length before the basis is built from it. Several align
    // options on one line add up, in the table's order Z, X, Y.
    for (const Align& align : aligns)
        if (const char* const* a = line.GetOption(align.mName, 1)) {
            float v[3];
            ParseVector3(v, a[0]);
            Normalised(v);
            Matrix3 basis;
            align.mBasis(basis, v);
            PreRotateBy(placement, basis);
        }
    // Angles are given in turns: 0.25 times kTwoPi is a quarter turn.
    if (const char* const* a = line.GetOption("rotateZ", 1))
        placement.RotateZ(ParseFloat(a[0]) * kTwoPi);
    if (const char* const* a = line.GetOption("rotateY", 1))
        placement.RotateY(ParseFloat(a[0]) * kTwoPi);
    if (const char* const* a = line.GetOption("rotateX", 1))
        placement.RotateX(ParseFloat(a[0]) * kTwoPi);
    // The arguments come as x, y, z but are applied from last to first: "rotateXYZ 0.25 0 0.5"
    // makes half a turn about Z, none about Y, then a quarter about X.
    if (const char* const* a = line.GetOption("rotateXYZ", 3)) {
        placement.RotateZ(ParseFloat(a[2]) * kTwoPi);
        placement.RotateY(ParseFloat(a[1]) * kTwoPi);
        placement.RotateX(ParseFloat(a[0]) * kTwoPi);
    }
    if (const char* const* a = line.GetOption("rotateZXY", 3)) {
        placement.RotateY(ParseFloat(a[2]) * kTwoPi);
        placement.RotateX(ParseFloat(a[1]) * kTwoPi);
        placement.RotateZ(ParseFloat(a[0]) * kTwoPi);
    }
    if (const char* const* a = line.GetOption("scale", 1))
        placement.SetScale(placement.mScale * ParseFloat(a[0]));
}

void cEffectDescriptionParser::ParseCommonOptions(LineScript::Line& line, EffectComponentEntry& entry)
{
    ParseTransformOptions(line, entry.mPlacement);

    // The number of rows for the scale lists below. "lodRange 2 5" covers 2 to 5 with 4 levels,
    // "lod 3" covers 3 to 4 with 2, and with neither the entry covers 1 to 255 with one. lodRange
    // wins when both are given.
    int32_t levels = 1;
    entry.mLodMin = 1;
    entry.mLodMax = 255;
    if (line.HasOption("lodRange")) {
        const char* const* a = line.GetOption("lodRange", 2);
        const int32_t lo = ParseInt(a[0]), hi = ParseInt(a[1]);
        entry.mLodMin = uint8_t(lo);
        entry.mLodMax = uint8_t(hi);
        levels = hi - lo + 1;
    } else if (line.HasOption("lod")) {
        const int32_t n = ParseInt(line.GetOption("lod", 1)[0]);
        entry.mLodMin = uint8_t(n);
        entry.mLodMax = uint8_t(n + 1);
        levels = 2;
    }

    std::vector<float> lists[3];
    const char* names[3] = {"emitScale", "sizeScale", "alphaScale"};
    size_t longest = 0;
    for (int f = 0; f < 3; ++f) {
        int32_t count = 0;
        if (const char* const* a = line.GetOptionRange(names[f], &count, 1, 255))
            for (int32_t i = 0; i < count; ++i)
                lists[f].push_back(ParseFloat(a[i]));
        longest = std::max(longest, lists[f].size());
    }
    entry.mPoints.clear();
    if (longest > 0) {
        // One row is enough when no list has more than one value; otherwise there is a row per
        // level, and at least one even for a reversed range. The step t is 0 for a single row,
        // which avoids a division by zero.
        const int32_t rows = longest == 1 ? 1 : std::max(levels, 1);
        const float t = rows >= 2 ? 1.0f / float(rows - 1) : 0.0f;
        entry.mPoints.assign(size_t(rows), Float3{});
        for (int32_t i = 0; i < rows; ++i)
            for (int f = 0; f < 3; ++f) {
                const std::vector<float>& list = lists[f];
                // A missing list counts as 1. With 4 rows, "emitScale 1 4" gives 1, 2, 3, 4,
                // "sizeScale 0.5" gives 0.5 in each, and "alphaScale 1 0.5 0.25" gives 1, 0.5,
                // 0.25, 0.25.
                float value = 1.0f;
                if (list.size() == 1)
                    value = list[0];
                else if (list.size() == 2)
                    value = list[0] + (list[1] - list[0]) * float(i) * t;
                else if (list.size() >= 3) // levels beyond the list keep its last value
                    value = list[std::min(size_t(i), list.size() - 1)];
                entry.mPoints[size_t(i)][size_t(f)] = value;
            }
    }

    if (const char* const* a = line.GetOption("prob", 1)) {
        // Clamped before the cast, so a value outside 0 to 1 does not wrap: 0.5 gives 32767.5,
        // which lround makes 32768, and 1.5 gives 65535.
        const double p = std::clamp(double(ParseFloat(a[0])) * 65535.0, 0.0, 65535.0);
        entry.mProbability = uint16_t(std::lround(p));
    }
    if (const char* const* a = line.GetOption("timeScale", 1))
        entry.mTimeScale = ParseFloat(a[0]);
    if (line.HasFlag("ignoreLength"))
        entry.mFlags |= EffectComponentEntry::kFlagIgnoreLength;
    // Tested after ignoreLength, so it wins when both are given, and it also clears the flag set
    // through the ignoreLength argument of the add functions.
    if (line.HasFlag("respectLength"))
        entry.mFlags &= ~EffectComponentEntry::kFlagIgnoreLength;
    if (line.HasFlag("ignoreParams"))
        entry.mFlags |= EffectComponentEntry::kFlagIgnoreParams;
    if (line.HasFlag("rigid"))
        entry.mFlags |= EffectComponentEntry::kFlagRigid;
    while (const char* const* a = line.GetOption("flag", 2)) {
        // In C++ the remainder of a negative number is not positive, so 32 is added to bring the
        // bit into 0 to 31: -1 gives 31 and 33 gives 1. Shifting by a number outside that range
        // would be undefined.
        const int32_t bit = ((ParseInt(a[0]) % 32) + 32) % 32;
        // The mask records that a bit was named, the value that it was named as true: "flag 3
        // false" alone sets bit 3 in the mask and not in the value.
        entry.mAppFlagMask |= 1u << bit;
        if (ParseBool(a[1]))
            entry.mAppFlagValue |= 1u << bit;
    }
}

void cEffectDescriptionParser::ParseDrawOptions(LineScript::Line& line, DrawSettings& settings)
{
    // In material mode the draw option is not read, so the mode stays and the texture option
    // supplies the second key.
    if (settings.mDrawMode == DrawSettings::kMaterialMode) {
        if (const char* const* a = line.GetOption("texture", 1))
            settings.mSecondKey = FindResourceId(kResourceTexture, a[0]);
    } else {
        int32_t count = 0;
        if (const char* const* a = line.GetOptionRange("draw", &count, 1, 2)) {
            settings.mDrawMode = uint8_t(LineScript::EnumLookup(a[0], kDrawModes));
            if (count > 1)
                settings.mSecondKey = FindResourceId(kResourceTexture, a[1]);
        }
    }
    // The option words do not match the field names: buffer sets mLayer, and layer sets
    // mSortPriority.
    if (const char* const* a = line.GetOption("buffer", 1))
        settings.mLayer = uint8_t(ParseInt(a[0]));
    if (const char* const* a = line.GetOption("layer", 1))
        settings.mSortPriority = int16_t(ParseInt(a[0]));
    if (const char* const* a = line.GetOption("sortOffset", 1))
        settings.mSortOffset = ParseFloat(a[0]);
    struct Switch
    {
        const char* mName;
        uint8_t mBit;
        bool mSet;
    };
    const Switch switches[] = {
        {"light", DrawSettings::kFlagLight, true},   {"noFog", DrawSettings::kFlagNoFog, true},
        {"shadow", DrawSettings::kFlagShadow, true}, {"noShadow", DrawSettings::kFlagShadow, false},
        {"noCull", DrawSettings::kFlagNoCull, true}, {"user1", DrawSettings::kFlagUser1, true},
        {"user2", DrawSettings::kFlagUser2, true},   {"user3", DrawSettings::kFlagUser3, true},
    };
    // Taken in table order, so noShadow, listed after shadow, wins when both are given. A switch
    // not on the line leaves its bit as it was.
    for (const Switch& s : switches)
        if (line.HasFlag(s.mName))
            settings.mDrawFlags = s.mSet ? uint8_t(settings.mDrawFlags | s.mBit) : uint8_t(settings.mDrawFlags & ~s.mBit);
}

void cEffectDescriptionParser::ListDrawResources(const DrawSettings& settings, bool model, uint32_t& count,
                                                 ResourceListElement*& cursor, uint32_t& room)
{
    const bool material = settings.mDrawMode == DrawSettings::kMaterialMode;
    // The kind of a key depends on its use: the second is a texture, except for a model in
    // material mode, where it is a material.
    const struct
    {
        uint64_t mId;
        uint32_t mKind;
    } ids[2] = {
        {settings.mFirstKey, model ? kResourceModel : material ? kResourceMaterial : kResourceTexture},
        {settings.mSecondKey, model && material ? kResourceMaterial : kResourceTexture},
    };
    for (const auto& id : ids) {
        if (id.mId == kNoResource)
            continue;
        // Counted even without room: two keys with room for one give a count of 2 and one element
        // written. The cursor and room are references, so a further call goes on where this one
        // stopped.
        ++count;
        if (cursor && room > 0) {
            *cursor++ = {id.mId, id.mKind};
            --room;
        }
    }
}

// ---- component uses

void cEffectDescriptionParser::AddEntry(LineScript::Line& line, EffectComponentEntry& entry)
{
    // The options must be read before push_back, which stores a copy of the entry.
    ParseCommonOptions(line, entry);
    mComponents.push_back(entry);
    mUsedFlagMask |= entry.mAppFlagMask;
}

void cEffectDescriptionParser::AddNamedComponent(LineScript::Line& line, const char* name, uint32_t type,
                                                 bool ignoreLength)
{
    EffectComponentEntry entry;
    entry.mDescriptionIndex = FindNamedDescriptionIndex(name, type);
    // An unknown name adds no entry, and the line's options are not read.
    if (entry.mDescriptionIndex < 0)
        return;
    entry.mType = type;
    entry.mChoiceGroup = mCurrentChoiceGroup;
    if (mEffectSwitchA)
        entry.mFlags |= EffectComponentEntry::kFlagSwitchA;
    if (mEffectSwitchB)
        entry.mFlags |= EffectComponentEntry::kFlagSwitchB;
    if (ignoreLength)
        entry.mFlags |= EffectComponentEntry::kFlagIgnoreLength;
    AddEntry(line, entry);
}

void cEffectDescriptionParser::AddInlineComponent(LineScript::Line& line, uint32_t type, cDescription* description,
                                                  bool ignoreLength)
{
    EffectComponentEntry entry;
    // An inline description has no name to be found by, so each use adds one to the store, while
    // uses of a named one share its index.
    entry.mDescriptionIndex = mStore.AddDescription(type, description);
    if (entry.mDescriptionIndex < 0)
        return;
    entry.mType = type;
    entry.mChoiceGroup = mCurrentChoiceGroup;
    if (ignoreLength)
        entry.mFlags |= EffectComponentEntry::kFlagIgnoreLength;
    AddEntry(line, entry);
}

// ---- value conversions

float cEffectDescriptionParser::ParseFloat(const char* text)
{
    // The transform, common and draw options take their numbers through these wrappers, so a
    // change to a conversion here reaches them all.
    return mLineParser.ParseFloat(text);
}

int32_t cEffectDescriptionParser::ParseInt(const char* text)
{
    return mLineParser.ParseInt(text);
}

bool cEffectDescriptionParser::ParseBool(const char* text)
{
    return mLineParser.ParseBool(text);
}

void cEffectDescriptionParser::ParseVector3(float out[3], const char* text)
{
    mLineParser.ParseVector3(out, text);
}

} // namespace Plexa
