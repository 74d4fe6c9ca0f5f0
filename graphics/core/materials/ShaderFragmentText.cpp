/*
 * Turns the line-based fragment text into fragment tables and generated shader objects. A parser
 * walks the lines once and remembers the item that the last vertex, pixel or shader line opened;
 * later lines fill that item until another one opens. Lines inside a code or prelude block are
 * taken as they stand until "end". The first error stops the parse with a message carrying the
 * line number. The result is built in a separate source and moved to the caller only when the
 * whole text has passed.
 */
#include "graphics/core/materials/ShaderFragmentText.h"

#include "graphics/core/materials/GeneratedShader.h"
#include "graphics/core/materials/ShaderFragments.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace Materials {

// These members are defined here because the header only forward-declares cShaderFragments, and
// unique_ptr needs the complete type to delete it. A source that has been moved from holds a null
// mFragments.
cShaderFragmentSource::cShaderFragmentSource() : mFragments(std::make_unique<cShaderFragments>()) {}
cShaderFragmentSource::~cShaderFragmentSource() = default;
cShaderFragmentSource::cShaderFragmentSource(cShaderFragmentSource&&) noexcept = default;
cShaderFragmentSource& cShaderFragmentSource::operator=(cShaderFragmentSource&&) noexcept = default;

namespace {

// The message in Rule names this limit as 13, so the two have to change together.
constexpr uint32_t kMaxRuleKind = 13;
constexpr size_t kMaxTextBytes = 1u << 20; // one fragment's code or prelude

// A whole word as an unsigned number no larger than limit.
bool Number(const std::string& word, uint64_t limit, uint64_t& value)
{
    // strtoull accepts a sign and would turn "-1" into the largest value, so signed words are
    // refused before the call.
    if (word.empty() || word[0] == '-' || word[0] == '+')
        return false;
    const char* begin = word.c_str();
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise look like a new one.
    errno = 0;
    // Base 0 lets the prefix choose the base: 0x0200 gives 512 and 200 gives 200. In "12ab" the
    // end pointer stops at the 'a', so the word is refused.
    const unsigned long long parsed = std::strtoull(begin, &end, 0);
    if (errno != 0 || end == begin || *end != '\0' || parsed > limit)
        return false;
    value = parsed;
    return true;
}

// The range comes from the type of the target: 256 fails for a uint8_t field and passes for a
// uint16_t one. The target is left unchanged on failure.
template <class T>
bool Field(std::istringstream& words, T& out)
{
    std::string word;
    uint64_t value = 0;
    if (!(words >> word) || !Number(word, std::numeric_limits<T>::max(), value))
        return false;
    out = T(value);
    return true;
}

// This takes the next word from the stream if there is one, so it belongs after the last field has
// been read.
bool AtEnd(std::istringstream& words)
{
    std::string rest;
    return !(words >> rest);
}

// After the first item line exactly one of mVertex, mPixel and mShader is set, and mItem says
// which. They point into mOut, which owns the objects. The fragment tables have a fixed size and
// the shaders are held by shared_ptr, so the pointers stay valid while mShaders grows.
struct cParser
{
    cShaderFragmentSource& mOut;
    std::string& mError;
    size_t mLine = 0;

    enum class eItem { kNone, kVertex, kPixel, kShader } mItem = eItem::kNone;
    cVertexFragment* mVertex = nullptr;
    cPixelFragment* mPixel = nullptr;
    cGeneratedShader* mShader = nullptr;
    uint32_t mPass = 0;
    // The slots already opened by the text. They are tracked apart from the tables because an
    // opened fragment may still have only default fields.
    std::vector<bool> mVertexUsed = std::vector<bool>(kFragmentSlots, false);
    std::vector<bool> mPixelUsed = std::vector<bool>(kFragmentSlots, false);

    // Returns false so that a caller can report and leave in one statement.
    bool Fail(const std::string& message)
    {
        mError = "line " + std::to_string(mLine) + ": " + message;
        return false;
    }

    // Needs an open fragment, since mPixel is used without a test when mVertex is null. Parse
    // reaches it only after its checks for no item and for a shader.
    std::string* TextOf(const std::string& keyword)
    {
        if (mVertex)
            return keyword == "code" ? &mVertex->mCode : &mVertex->mPrelude;
        return keyword == "code" ? &mPixel->mCode : &mPixel->mPrelude;
    }

    std::vector<cFragmentUniform>* Uniforms() { return mVertex ? &mVertex->mUniforms : &mPixel->mUniforms; }

    bool StartFragment(bool vertex, std::istringstream& words)
    {
        uint32_t slot = 0;
        if (!Field(words, slot) || !AtEnd(words))
            return Fail("a fragment needs its slot");
        // Vertex slot 0 is refused because the vertex table does not use it, while pixel slot 0 is
        // a valid slot. In a key the id 0 marks the end of the list.
        if (slot >= kFragmentSlots || (vertex && slot == 0))
            return Fail(std::string(vertex ? "vertex" : "pixel") + " slot " + std::to_string(slot) + " is out of range");
        std::vector<bool>& used = vertex ? mVertexUsed : mPixelUsed;
        if (used[slot])
            return Fail(std::string(vertex ? "vertex" : "pixel") + " slot " + std::to_string(slot) + " is given twice");
        used[slot] = true;
        mVertex = vertex ? &mOut.mFragments->mVertex[slot] : nullptr;
        mPixel = vertex ? nullptr : &mOut.mFragments->mPixel[slot];
        mShader = nullptr;
        mItem = vertex ? eItem::kVertex : eItem::kPixel;
        return true;
    }

    bool StartShader(std::istringstream& words)
    {
        uint32_t id = 0;
        if (!Field(words, id) || !AtEnd(words) || id == 0)
            return Fail("a generated shader needs a non-zero id");
        for (const auto& shader : mOut.mShaders)
            if (shader->id == id)
                return Fail("shader " + std::to_string(id) + " is given twice");
        auto shader = std::make_shared<cGeneratedShader>();
        shader->id = id;
        mShader = shader.get();
        mOut.mShaders.push_back(std::move(shader));
        mVertex = nullptr;
        mPixel = nullptr;
        // The pass number belongs to one shader, so rules that come before any pass line go to
        // pass 0.
        mPass = 0;
        mItem = eItem::kShader;
        return true;
    }

    bool Rule(bool vertex, std::istringstream& words)
    {
        cShaderRule rule;
        uint32_t kind = 0;
        if (!Field(words, kind) || kind > kMaxRuleKind)
            return Fail("a rule needs a condition kind from 0 to 13");
        rule.mKind = uint8_t(kind);
        for (std::string word; words >> word;)
        {
            const size_t equals = word.find('=');
            const std::string name = word.substr(0, equals);
            uint64_t value = 0;
            // A word without '=' gives npos, and then no field accepts it. For "requires=0x10" the
            // name is "requires" and the value 16. The limit passed in matches the width of the
            // field, so the casts below lose nothing.
            const auto number = [&](uint64_t limit) {
                return equals != std::string::npos && Number(word.substr(equals + 1), limit, value);
            };
            if (name == "fragment" && number(kFragmentSlots - 1))
                rule.mFragmentId = uint16_t(value);
            else if ((name == "a" || name == "b" || name == "c") && number(0xFFFF))
                rule.mArguments[name[0] - 'a'] = uint16_t(value);
            else if (name == "level" && number(0xFF))
                rule.mMinimumLevel = uint8_t(value);
            else if (name == "state" && number(0xFFFFFFFFu))
                rule.mRequiredStateMask = uint32_t(value);
            else if (name == "requires" && number(0xFFFFFFFFu))
                rule.mRequiredBits = uint32_t(value);
            else if (name == "excludes" && number(0xFFFFFFFFu))
                rule.mExcludedBits = uint32_t(value);
            else if (name == "provides" && number(0xFFFFFFFFu))
                rule.mProvidedBits = uint32_t(value);
            else
                return Fail("bad rule field '" + word + "'");
        }
        // A rule must have some effect: "0 provides=0x4" passes without a fragment, but "0
        // level=2" alone fails.
        if (rule.mFragmentId == 0 && rule.mProvidedBits == 0)
            return Fail("a rule needs a fragment or provided bits");
        // Rules are appended in text order, and that is the order in which the selector later
        // receives them.
        auto& pass = mShader->mPasses[mPass];
        (vertex ? pass.mVertexRules : pass.mPixelRules).push_back(rule);
        return true;
    }

    bool ShaderLine(const std::string& keyword, std::istringstream& words)
    {
        if (keyword == "versions")
        {
            cShaderObject::cHeader header;
            if (!Field(words, header.mVertexVersion) || !Field(words, header.mPixelVersion) || !AtEnd(words))
                return Fail("versions needs the vertex and pixel shader versions");
            // The id is kept across SetHeader, so the one given on the shader line stands whatever
            // the header carries.
            const uint32_t id = mShader->id;
            mShader->SetHeader(header);
            mShader->id = id;
            return true;
        }
        if (keyword == "pass")
        {
            if (!Field(words, mPass) || !AtEnd(words) || mPass >= kPassCount)
                return Fail("pass needs a number from 0 to 15");
            return true;
        }
        if (keyword == "vertex-rule" || keyword == "pixel-rule")
            return Rule(keyword == "vertex-rule", words);
        return Fail("unknown shader field '" + keyword + "'");
    }

    bool FragmentLine(const std::string& keyword, std::istringstream& words)
    {
        bool ok = false;
        if (keyword == "flags")
            ok = Field(words, mVertex ? mVertex->mFlags : mPixel->mFlags);
        else if (keyword == "inputs")
            ok = Field(words, mVertex ? mVertex->mInputFlags : mPixel->mInputFlags);
        else if (keyword == "uniform")
        {
            // The declaration is the rest of the line and may hold spaces, as in "float4 tint[2]".
            // That is why this branch returns without the AtEnd test. mKept has no word in the
            // text and stays 0.
            cFragmentUniform uniform;
            ok = Field(words, uniform.mBinding.mShaderDataId) && Field(words, uniform.mBinding.mChangeBit) &&
                 Field(words, uniform.mBinding.mRegisterCount) && Field(words, uniform.mBinding.mChangeMask) &&
                 std::getline(words >> std::ws, uniform.mName) && !uniform.mName.empty();
            if (!ok)
                return Fail("uniform needs a data id, change bit, register count, change mask and declaration");
            // The generator moves its next free register on by this count, so a uniform of 0
            // registers would share its place with the one after it.
            if (uniform.mBinding.mRegisterCount == 0)
                return Fail("a uniform takes at least one register");
            Uniforms()->push_back(std::move(uniform));
            return true;
        }
        else if (mVertex && keyword == "outputs")
            ok = Field(words, mVertex->mOutputFlags);
        else if (mVertex && keyword == "texcoords")
        {
            // The width is later printed straight after "float" in the generated text, so just 1
            // to 4 make a valid type.
            ok = Field(words, mVertex->mTexCoordCount) && Field(words, mVertex->mTexCoordWidth) &&
                 mVertex->mTexCoordWidth >= 1 && mVertex->mTexCoordWidth <= 4;
            if (!ok)
                return Fail("texcoords needs a count and a width from 1 to 4");
        }
        else if (mPixel && keyword == "states")
            ok = Field(words, mPixel->mStateFlags);
        else if (mPixel && keyword == "samplers")
            ok = Field(words, mPixel->mSamplerCount);
        else if (mPixel && keyword == "texture")
            ok = Field(words, mPixel->mTextureInstance) && Field(words, mPixel->mTextureGroup);
        else if (mPixel && keyword == "filters")
            ok = Field(words, mPixel->mFilters[0]) && Field(words, mPixel->mFilters[1]) &&
                 Field(words, mPixel->mFilters[2]);
        else if (mPixel && keyword == "address")
        {
            // Starting from 0 makes a second address line replace the first. The count is tested
            // before the store, so a fourth word fails instead of writing past the three elements.
            mPixel->mAddressCount = 0;
            ok = true;
            for (std::string word; ok && (words >> word);)
            {
                uint64_t value = 0;
                ok = mPixel->mAddressCount < 3 && Number(word, 0xFFFFFFFFu, value);
                if (ok)
                    mPixel->mAddress[mPixel->mAddressCount++] = uint32_t(value);
            }
            ok = ok && mPixel->mAddressCount > 0;
            if (!ok)
                return Fail("address needs one to three address states");
        }
        else
            return Fail("unknown fragment field '" + keyword + "'");
        // The shared end for the plain fields: a missing or out-of-range number and extra words on
        // the line give the same message.
        if (!ok || !AtEnd(words))
            return Fail("bad value of " + keyword);
        return true;
    }

    bool Parse(const std::string& text)
    {
        std::istringstream lines(text);
        std::string* block = nullptr;
        size_t blockLine = 0;
        for (std::string line; std::getline(lines, line);)
        {
            ++mLine;
            // getline leaves the carriage return of a CRLF file on the line, and it would end up
            // in the shader text.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::istringstream words(line);
            std::string keyword;
            words >> keyword;
            // Blocks are handled before comments and keywords, so HLSL lines such as "#define" or
            // one starting with "vertex" are kept as code. Only a line with the single word "end"
            // closes the block; "end x" stays in the text.
            if (block)
            {
                if (keyword == "end" && AtEnd(words))
                {
                    block = nullptr;
                    continue;
                }
                // The 1 stands for the newline added below. A block may reach exactly 1048576
                // bytes, newlines included.
                if (block->size() + line.size() + 1 > kMaxTextBytes)
                    return Fail("the block is too long");
                block->append(line).append("\n");
                continue;
            }
            if (keyword.empty() || keyword[0] == '#')
                continue;
            if (keyword == "vertex" || keyword == "pixel")
            {
                if (!StartFragment(keyword == "vertex", words))
                    return false;
            }
            else if (keyword == "shader")
            {
                if (!StartShader(words))
                    return false;
            }
            else if (mItem == eItem::kNone)
                return Fail("'" + keyword + "' before any fragment or shader");
            else if (mItem == eItem::kShader)
            {
                if (!ShaderLine(keyword, words))
                    return false;
            }
            else if (keyword == "code" || keyword == "prelude")
            {
                if (!AtEnd(words))
                    return Fail(keyword + " takes its lines up to a line \"end\"");
                block = TextOf(keyword);
                // A second block of the same kind replaces the text of the first one.
                block->clear();
                blockLine = mLine;
            }
            else if (!FragmentLine(keyword, words))
                return false;
        }
        if (block)
        {
            // The error points to the line that opened the block, which is more use than the last
            // line of the text.
            mLine = blockLine;
            return Fail("the block has no \"end\"");
        }
        // Done after the last line because uniforms and preludes may come in any order. The
        // generator reads mDeclares when it decides whether to emit a fragment's declarations.
        for (uint32_t id = 0; id < kFragmentSlots; ++id)
        {
            cVertexFragment& v = mOut.mFragments->mVertex[id];
            v.mDeclares = uint8_t(!v.mUniforms.empty() || !v.mPrelude.empty());
            cPixelFragment& p = mOut.mFragments->mPixel[id];
            p.mDeclares = uint8_t(!p.mUniforms.empty() || !p.mPrelude.empty());
        }
        return true;
    }
};

} // namespace

// On success error keeps whatever it held before, so the return value is what tells the outcome.
bool ParseShaderFragmentText(const std::string& text, cShaderFragmentSource& source, std::string& error)
{
    cShaderFragmentSource parsed;
    cParser parser{parsed, error};
    if (!parser.Parse(text))
        return false;
    source = std::move(parsed);
    return true;
}

} // namespace Materials
