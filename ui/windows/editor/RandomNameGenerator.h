#pragma once
// Random names for the editor's name button, in eight categories. A category's data picks one
// of three ways: a second-order character Markov chain trained on sample words, three parts
// (syllables or words) joined with optional spaces, or a plain pick from a word list (every
// category, when the generators are switched off). Every way refuses blocked names and names
// that contain a forbidden part, remembers what it handed out (a category that allows repeats
// makes a repeated name unique with a suffix instead), and Markov and list names get a random
// digit for every "#": 1 to 9 for the first, 0 to 9 for the others.
//
// The configuration is one property list (kConfigInstance in kConfigGroup). Its text lists are
// key arrays naming text resources (kTextType in kConfigGroup): UTF-8, an optional byte-order
// mark, one entry per line ("\r" or "\n"), blanks and tabs trimmed, empty lines skipped.
// Integers come from the program-wide LCG, fractions from the program-wide float generator.
// Main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class cPropertyList;

namespace OV::Editor {

class cRandomNameGenerator
{
public:
    static constexpr uint32_t kConfigInstance = 0x0FD9C1E3u;
    static constexpr uint32_t kConfigGroup = 0x0461227Du;
    static constexpr uint32_t kTextType = 0x024A0E52u;
    static constexpr int32_t kCategoryCount = 8;
    static constexpr int32_t kMarkovAttempts = 5000;
    static constexpr int32_t kPartsAttempts = 10;
    static constexpr int32_t kListPicks = 101;

    // Configuration properties.
    static constexpr uint32_t kPropMinLength = 0x0553C23Au;
    static constexpr uint32_t kPropMaxLength = 0x0553C24Bu;
    static constexpr uint32_t kPropSpecialChars = 0x059346D9u;
    static constexpr uint32_t kPropSuffixes = 0x05944E2Eu;
    static constexpr uint32_t kPropUseGenerators = 0x0302842Au;
    static constexpr uint32_t kPropBlocked = 0x03028839u;
    static constexpr uint32_t kPropForbiddenParts = 0x03028846u;
    static constexpr uint32_t kPropSpaceAfterFirst = 0x06664A3Fu;
    static constexpr uint32_t kPropSpaceAfterSecond = 0x06664A52u;

    struct sCategory
    {
        uint32_t mId;
        uint32_t mSampleList;  // key array
        uint32_t mWordList;    // single key; 0: the sample list serves
        uint32_t mPartLists[3];
        uint32_t mPartsId;
        bool mRepeats;
    };
    static const sCategory kCategories[kCategoryCount];

    // Reads the bytes of one text resource; false when it cannot be read.
    using TextReader = std::function<bool(const Zo::ResourceKey& key, std::string& bytes)>;

    cRandomNameGenerator();

    // The configuration from the property manager, texts from the resource manager.
    void Load();
    // The same from a given list and reader; nothing happens without a list.
    void Load(const cPropertyList* config, const TextReader& reader);
    // One name; "BAD_DATA" for an unknown category or unusable data.
    std::u16string Generate(uint32_t category);
    // Empties every list, set and map.
    void Clear();

    // The entries of one text resource, appended to out.
    static void ReadLines(const std::string& bytes, bool lowerCase, std::vector<std::u16string>& out);
    // Lower case for characters below 256.
    static std::u16string LowerCase(const std::u16string& text);
    // The weighted pick: an index, or -1 for no weights.
    static int32_t PickWeighted(const std::vector<float>& weights);

    static const char16_t kBadData[];

private:
    struct sSuccessors
    {
        std::vector<char16_t> mChars;
        std::vector<float> mWeights;
    };
    struct sMarkovModel
    {
        int32_t mMinLength = 5;
        int32_t mMaxLength = 10;
        std::map<std::pair<char16_t, char16_t>, sSuccessors> mContexts;
    };
    struct sParts
    {
        std::vector<std::u16string> mLists[3];
        uint32_t mFlags = 0; // bit 0: space after part 1; bit 1: space after part 2
    };

    void ResetModels();
    void BuildModel(int32_t index);
    std::u16string MarkovName(int32_t index);
    std::u16string PartsName(int32_t index);
    std::u16string ListName(int32_t index);
    bool IsRefused(const std::u16string& name) const;
    void ReplaceHashes(std::u16string& name) const;
    // Registers the name; a repeat in a category that allows it gets its suffix.
    void Register(std::u16string& name, bool repeats);
    static uint32_t RandomLimit(uint32_t n);

    std::vector<std::u16string> mWords[kCategoryCount];
    sParts mParts[kCategoryCount];
    bool mUseGenerators = true;
    sMarkovModel mModels[kCategoryCount];
    bool mHasSamples[kCategoryCount] = {};
    std::set<std::u16string> mBlocked;
    std::vector<std::u16string> mForbiddenParts;
    std::map<std::u16string, uint32_t> mUsed;
    std::set<char16_t> mSpecialChars;
    std::vector<std::u16string> mSuffixes;
};

} // namespace OV::Editor
