/*
 * Builds random names from text lists named by a property list. Load reads the lists, trains a
 * character model for each category that has samples, and reads part lists for the others.
 * Generate finds the category's table row and hands over to MarkovName, PartsName or ListName.
 * These three share the map of used names, which Register keeps up to date until Clear empties it.
 * Load has to run first, as without its lists they can only return "BAD_DATA".
 */
#include "ui/windows/editor/RandomNameGenerator.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "audio/patches/Clock.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/time/RandomLCG.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace OV::Editor {

namespace {

// The markers share the alphabet of the names, so a "$" inside a sample word would end generated
// names at that place.
constexpr char16_t kStart = u'^';
constexpr char16_t kEnd = u'$';
// Generate sends this category to the Markov chain even without samples, as its table row has no
// part lists.
constexpr uint32_t kMarkovOnly = 0xDEB2D943u;

bool IsBlankOrTab(char16_t c)
{
    return c == u' ' || c == u'\t';
}

bool ReadFromResourceManager(const Zo::ResourceKey& key, std::string& bytes)
{
    ResourceManager* resources = GetResourceManager();
    if (!resources)
        return false;
    IDatabase* database = resources->FindDatabase(key);
    IDatabaseRecord* record = nullptr;
    if (!database || !database->OpenRecord(key, &record, 1, 3, true, nullptr) || !record)
        return false;
    bool ok = false;
    if (Zo::IO::IStream* stream = record->GetStream()) {
        const uint32_t size = stream->GetSize();
        if (size != Zo::IO::kSizeTypeError) {
            bytes.resize(size);
            // A short read counts as failure, while an empty resource succeeds with no bytes.
            ok = size == 0 || stream->Read(bytes.data(), size) == size;
        }
    }
    record->Close();
    record->Release();
    return ok;
}

} // namespace

const char16_t cRandomNameGenerator::kBadData[] = u"BAD_DATA";

// A row's position is also the index into mWords, mModels, mParts and mHasSamples, so these stay
// parallel to the table. A 0 in mWordList or mPartsId makes Load skip that step for the category.
const cRandomNameGenerator::sCategory cRandomNameGenerator::kCategories[kCategoryCount] = {
    {0x07E1310Au, 0x026EFC90u, 0x046A3E66u, {0x046A3E6Au, 0x046A3E6Du, 0x046A3E71u}, 0x5F848353u, true},
    {0x7CAB064Cu, 0x026EFC89u, 0x046A3E56u, {0x04691528u, 0x0469152Eu, 0x04691532u}, 0x21055651u, true},
    {0xDEB2D943u, 0x026EFC92u, 0, {0, 0, 0}, 0, false},
    {0x51AA76BBu, 0x1204A915u, 0x046A4ABFu, {0x046A4AB3u, 0x046A4AB7u, 0x046A4ABBu}, 0x9EA3031Au, false},
    {0x055EA490u, 0x042C9060u, 0x046A3E75u, {0x046A3E78u, 0x046A3E7Du, 0x046A3E80u}, 0xE44AEA33u, false},
    {0x58F4C251u, 0x042C9065u, 0x046A3E84u, {0x046A3E86u, 0x046A3E8Bu, 0x046A3E8Eu}, 0xE7CA2D90u, false},
    {0xBA1FD5ACu, 0x05527D05u, 0x05529C6Au, {0x05529F2Cu, 0x05529F2Du, 0x05529F2Eu}, 0x78BDDF27u, false},
    {0x03DEE114u, 0x05527D06u, 0x05529C6Bu, {0x05529F3Cu, 0x05529F3Du, 0x05529F3Eu}, 0xC710B6E9u, false},
};

cRandomNameGenerator::cRandomNameGenerator()
{
    ResetModels();
}

// Puts every model back to no contexts and default length limits. BuildModel later overwrites the
// limits for categories with samples; a maximum of 0 makes MarkovName give up at once.
void cRandomNameGenerator::ResetModels()
{
    for (int32_t i = 0; i < kCategoryCount; ++i) {
        mModels[i] = sMarkovModel{};
        if (kCategories[i].mId == 0xBA1FD5ACu || kCategories[i].mId == 0x03DEE114u)
            mModels[i].mMinLength = mModels[i].mMaxLength = 0;
    }
}

uint32_t cRandomNameGenerator::RandomLimit(uint32_t n)
{
    return ZoPd::SystemRandom().RandomLimit(n);
}

std::u16string cRandomNameGenerator::LowerCase(const std::u16string& text)
{
    std::u16string lower = text;
    // Latin-1 capitals lie 0x20 below their small letters, so 0xC9 becomes 0xE9. 0xD7 is the
    // multiplication sign and has no small form.
    for (char16_t& c : lower)
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            c = char16_t(c + 0x20);
    return lower;
}

void cRandomNameGenerator::ReadLines(const std::string& bytes, bool lowerCase, std::vector<std::u16string>& out)
{
    size_t position = 0;
    // Left in place, the mark would become part of the first entry.
    if (bytes.size() >= 3 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB && uint8_t(bytes[2]) == 0xBF)
        position = 3;
    while (position < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", position);
        if (end == std::string::npos)
            end = bytes.size();
        // "\r\n" needs no special case: the empty stretch between the two characters is skipped
        // here.
        if (end > position) {
            std::u16string line = ConvertToString16(bytes.data() + position, int32_t(end - position));
            size_t first = 0, last = line.size();
            while (first < last && IsBlankOrTab(line[first]))
                ++first;
            while (last > first && IsBlankOrTab(line[last - 1]))
                --last;
            line = line.substr(first, last - first);
            if (lowerCase)
                line = LowerCase(line);
            if (!line.empty())
                out.push_back(std::move(line));
        }
        position = end + 1;
    }
}

void cRandomNameGenerator::Load()
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* config = nullptr;
    if (!properties || !properties->GetPropertyList(kConfigInstance, kConfigGroup, config) || !config)
        return;
    // Load copies all it keeps out of the list, so the reference can be given back right after.
    Load(config, ReadFromResourceManager);
    config->Release();
}

// The order matters: samples first, then limits, then models, and only then the word lists that
// replace the samples. Sample, part and forbidden lists are appended to, so call Clear before
// loading again or their entries are held twice.
void cRandomNameGenerator::Load(const cPropertyList* config, const TextReader& reader)
{
    if (!config)
        return;
    // Every text of a key array, in order.
    const auto readList = [&](uint32_t property, bool lowerCase, std::vector<std::u16string>& out) {
        uint32_t count = 0;
        const Zo::ResourceKey* keys = nullptr;
        if (!cPropertyList::GetArrayKey(config, property, count, keys))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            std::string bytes;
            if (reader && reader({keys[i].mInstance, kTextType, kConfigGroup}, bytes))
                ReadLines(bytes, lowerCase, out);
        }
        // True means that the property names at least one key, even if none of the texts could be
        // read. A category can thus count as having samples while its word list is empty;
        // MarkovName then returns "BAD_DATA".
        return count > 0;
    };

    for (int32_t i = 0; i < kCategoryCount; ++i)
        mHasSamples[i] = readList(kCategories[i].mSampleList, false, mWords[i]);

    int32_t minLength = 0, maxLength = 100;
    cPropertyList::GetInt32(config, kPropMinLength, minLength);
    cPropertyList::GetInt32(config, kPropMaxLength, maxLength);
    mSpecialChars.clear();
    std::u16string special;
    if (cPropertyList::GetString16(config, kPropSpecialChars, special))
        mSpecialChars.insert(special.begin(), special.end());
    uint32_t suffixCount = 0;
    const std::u16string* suffixes = nullptr;
    if (cPropertyList::GetArrayString16(config, kPropSuffixes, suffixCount, suffixes))
        mSuffixes.assign(suffixes, suffixes + suffixCount);
    cPropertyList::GetBool(config, kPropUseGenerators, mUseGenerators);
    // Without generators the sample texts stay in mWords, where ListName picks from them.
    if (!mUseGenerators)
        return;

    for (int32_t i = 0; i < kCategoryCount; ++i) {
        if (!mHasSamples[i])
            continue;
        BuildModel(i);
        // The configured limits can only narrow the trained range: samples of 4 to 9 characters
        // with limits 5 and 12 give names of 5 to 9.
        mModels[i].mMinLength = std::max(mModels[i].mMinLength, minLength);
        mModels[i].mMaxLength = std::min(mModels[i].mMaxLength, maxLength);
    }
    // Runs after all models are built, because it overwrites the words they were trained on. From
    // here on mWords is what MarkovName falls back to when its attempts fail.
    for (int32_t i = 0; i < kCategoryCount; ++i) {
        Zo::ResourceKey key;
        std::string bytes;
        if (!kCategories[i].mWordList || !cPropertyList::GetKey(config, kCategories[i].mWordList, key))
            continue;
        mWords[i].clear();
        if (reader && reader({key.mInstance, kTextType, kConfigGroup}, bytes))
            ReadLines(bytes, false, mWords[i]);
    }
    std::vector<std::u16string> blocked;
    // Both lists are stored in lower case because IsRefused compares them with the lower-cased
    // name.
    readList(kPropBlocked, true, blocked);
    mBlocked.insert(blocked.begin(), blocked.end());
    readList(kPropForbiddenParts, true, mForbiddenParts);

    const auto listsPartsId = [&](uint32_t property, uint32_t partsId) {
        uint32_t count = 0;
        const Zo::ResourceKey* keys = nullptr;
        if (!cPropertyList::GetArrayKey(config, property, count, keys))
            return false;
        return std::any_of(keys, keys + count, [&](const Zo::ResourceKey& k) { return k.mInstance == partsId; });
    };
    for (int32_t i = 0; i < kCategoryCount; ++i) {
        if (mHasSamples[i] || !kCategories[i].mPartsId)
            continue;
        for (int32_t part = 0; part < 3; ++part)
            readList(kCategories[i].mPartLists[part], false, mParts[i].mLists[part]);
        // The two spacing properties list the ids of the categories that want a space; each match
        // sets one bit, which PartsName tests.
        if (listsPartsId(kPropSpaceAfterFirst, kCategories[i].mPartsId))
            mParts[i].mFlags |= 1u;
        if (listsPartsId(kPropSpaceAfterSecond, kCategories[i].mPartsId))
            mParts[i].mFlags |= 2u;
    }
}

// Counts which character follows each pair of characters in the category's words. "ab" gives three
// entries: "^^" is followed by "a", "^a" by "b" and "ab" by "$". Start and end are thus learned
// like any other character.
void cRandomNameGenerator::BuildModel(int32_t index)
{
    sMarkovModel& model = mModels[index];
    // Starting values that the first word replaces. With no words the maximum stays 0, which
    // MarkovName takes as untrained.
    model.mMinLength = 100;
    model.mMaxLength = 0;
    model.mContexts.clear();
    std::map<std::tuple<char16_t, char16_t, char16_t>, uint32_t> counts;
    for (const std::u16string& word : mWords[index]) {
        if (word.empty())
            continue;
        model.mMinLength = std::min(model.mMinLength, int32_t(word.size()));
        model.mMaxLength = std::max(model.mMaxLength, int32_t(word.size()));
        char16_t a = kStart, b = kStart;
        for (char16_t c : word) {
            ++counts[{a, b, c}];
            a = b;
            b = c;
        }
        ++counts[{a, b, kEnd}];
    }
    for (const auto& [triple, count] : counts) {
        // Characters and weights are appended together, so an index from PickWeighted into the
        // weights is valid for the characters too.
        sSuccessors& successors = model.mContexts[{std::get<0>(triple), std::get<1>(triple)}];
        successors.mChars.push_back(std::get<2>(triple));
        successors.mWeights.push_back(float(count));
    }
}

int32_t cRandomNameGenerator::PickWeighted(const std::vector<float>& weights)
{
    const int32_t n = int32_t(weights.size());
    // No weights give -1 and a single one gives 0, both without using up a random number.
    if (n <= 1)
        return n - 1;
    float sum = 0.0f;
    for (float w : weights)
        if (w > 0.0f)
            sum += w;
    // With no positive weight every index is equally likely.
    if (sum <= 0.0f)
        return int32_t(RandomLimit(uint32_t(n)));
    // Walks along the weights laid end to end. With weights 1 and 3 a fraction of 0.5 gives x = 2;
    // the first weight does not exceed it, x drops to 1, and the second does, so index 1 is
    // returned.
    float x = std::clamp(ProgramRandomFloat() * sum, 0.0f, sum);
    for (int32_t i = 0; i < n; ++i) {
        if (weights[i] <= 0.0f)
            continue;
        if (weights[i] > x)
            return i;
        x -= weights[i];
    }
    // Reached when x equals the sum or rounding leaves a small rest.
    return n - 1;
}

bool cRandomNameGenerator::IsRefused(const std::u16string& name) const
{
    const std::u16string lower = LowerCase(name);
    if (mBlocked.count(lower))
        return true;
    // ReadLines drops empty entries, which matters here: an empty part would be found in every
    // name.
    return std::any_of(mForbiddenParts.begin(), mForbiddenParts.end(),
                       [&](const std::u16string& part) { return lower.find(part) != std::u16string::npos; });
}

void cRandomNameGenerator::ReplaceHashes(std::u16string& name) const
{
    bool first = true;
    for (size_t at = name.find(u'#'); at != std::u16string::npos; at = name.find(u'#', at + 1)) {
        // Keeping 0 out of the first place means that "##" becomes a number from 10 to 99.
        name[at] = char16_t(u'0' + (first ? RandomLimit(9) + 1 : RandomLimit(10)));
        first = false;
    }
}

// The map counts uses under the name without suffix. The first use stores 1 and leaves the name
// alone; the second finds k = 1 and takes the first configured suffix, the third the second one.
// Once the suffixes run out the use number is appended: with two suffixes the fourth use ends in
// "-4".
void cRandomNameGenerator::Register(std::u16string& name, bool repeats)
{
    const auto found = mUsed.find(name);
    if (found == mUsed.end()) {
        mUsed.emplace(name, 1u);
        return;
    }
    if (!repeats)
        return;
    const uint32_t k = found->second;
    found->second = k + 1;
    if (k >= 1 && k - 1 < mSuffixes.size()) {
        name += mSuffixes[k - 1];
    } else {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%c%u", '-', k + 1);
        name += ConvertToString16(suffix);
    }
}

// Walks the chain from the start context until an end marker, and tries again until a name passes
// the length, special character, reuse and refusal checks.
std::u16string cRandomNameGenerator::MarkovName(int32_t index)
{
    const sMarkovModel& model = mModels[index];
    const bool repeats = kCategories[index].mRepeats;
    if (model.mMaxLength <= 0)
        return kBadData;
    static const sSuccessors kNone;
    std::u16string name;
    bool found = false;
    for (int32_t attempt = 0; attempt < kMarkovAttempts && !found; ++attempt) {
        name.clear();
        char16_t a = kStart, b = kStart;
        int32_t specials = 0;
        // Allows one draw more than the maximum length, so a name of full length can still draw
        // its end marker. If it draws another character instead, the length check below rejects
        // it.
        for (int32_t step = 0; step <= model.mMaxLength; ++step) {
            const auto context = model.mContexts.find({a, b});
            const sSuccessors& successors = context == model.mContexts.end() ? kNone : context->second;
            const int32_t pick = PickWeighted(successors.mWeights);
            // A context without successors ends the name like the end marker.
            if (pick < 0)
                break;
            const char16_t c = successors.mChars[size_t(pick)];
            if (c == kEnd)
                break;
            // The second special character ends the name and is not appended. Together with the
            // check after the loop, a name has exactly one whenever special characters are
            // configured.
            if (mSpecialChars.count(c) && ++specials == 2)
                break;
            name += c;
            a = b;
            b = c;
        }
        if (!mSpecialChars.empty() && specials < 1)
            continue;
        if (int32_t(name.size()) < model.mMinLength || int32_t(name.size()) > model.mMaxLength)
            continue;
        if (!repeats && mUsed.count(name))
            continue;
        if (IsRefused(name))
            continue;
        found = true;
    }
    // With all attempts used up, a word from the category's list stands in.
    if (!found) {
        const std::vector<std::u16string>& words = mWords[index];
        if (words.empty())
            return kBadData;
        name = words[RandomLimit(uint32_t(words.size()))];
    }
    // Digits go in before registering, so the map holds the name as it is handed out, apart from a
    // suffix.
    ReplaceHashes(name);
    Register(name, repeats);
    return name;
}

std::u16string cRandomNameGenerator::PartsName(int32_t index)
{
    const sParts& parts = mParts[index];
    const bool repeats = kCategories[index].mRepeats;
    std::u16string name;
    for (int32_t attempt = 0; attempt < kPartsAttempts; ++attempt) {
        // The first two lists are required; an empty third one just adds nothing.
        if (parts.mLists[0].empty() || parts.mLists[1].empty())
            return kBadData;
        std::u16string picked[3];
        for (int32_t part = 0; part < 3; ++part)
            if (!parts.mLists[part].empty())
                picked[part] = parts.mLists[part][RandomLimit(uint32_t(parts.mLists[part].size()))];
        name = picked[0];
        if (parts.mFlags & 1u)
            name += u' ';
        name += picked[1];
        if (parts.mFlags & 2u)
            name += u' ';
        name += picked[2];
        if (IsRefused(name) || (!repeats && mUsed.count(name)))
            continue;
        Register(name, repeats);
        return name;
    }
    // After the last attempt the latest combination is returned without being registered.
    return name;
}

std::u16string cRandomNameGenerator::ListName(int32_t index)
{
    const std::vector<std::u16string>& words = mWords[index];
    const bool repeats = kCategories[index].mRepeats;
    if (words.empty())
        return kBadData;
    std::u16string name;
    // Picks are independent, so the same entry can come up several times. The limit ends the
    // search when a category without repeats has used up its words.
    for (int32_t pick = 0; pick < kListPicks; ++pick) {
        name = words[RandomLimit(uint32_t(words.size()))];
        if (!mUsed.count(name) || repeats) {
            // The entry is registered with its "#" still in place, so the map tracks list entries
            // and not the digits filled in afterwards.
            Register(name, repeats);
            ReplaceHashes(name);
            return name;
        }
    }
    ReplaceHashes(name);
    return name;
}

std::u16string cRandomNameGenerator::Generate(uint32_t category)
{
    for (int32_t i = 0; i < kCategoryCount; ++i) {
        if (kCategories[i].mId != category)
            continue;
        // The switch overrides the category's own way, samples or not.
        if (!mUseGenerators)
            return ListName(i);
        if (mHasSamples[i] || category == kMarkovOnly)
            return MarkovName(i);
        return PartsName(i);
    }
    return kBadData;
}

// Until the next Load, Generate returns "BAD_DATA" for every category. Forgetting the used names
// also lets earlier names come up again.
void cRandomNameGenerator::Clear()
{
    for (int32_t i = 0; i < kCategoryCount; ++i) {
        mWords[i].clear();
        mParts[i] = sParts{};
        mHasSamples[i] = false;
    }
    ResetModels();
    mBlocked.clear();
    mForbiddenParts.clear();
    mUsed.clear();
    mSpecialChars.clear();
    mSuffixes.clear();
}

} // namespace OV::Editor
