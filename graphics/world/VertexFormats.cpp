/*
 * Builds vertex declarations from compact format strings and caches them by text. A string is a
 * run of three-character tokens: a letter for the usage, a count digit and a type letter, so
 * "V3FN3FT2F" is a position, a normal and a texture coordinate. GetVertexDeclaration upper-cases
 * the text, looks it up and calls ParseVertexFormat on a miss. The cache owns what it returns
 * until ClearVertexDeclarationCache destroys it, whereas a declaration from a direct
 * ParseVertexFormat call is not cached. The remaining functions compare declarations or read their
 * elements.
 */
#include "graphics/world/VertexFormats.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

using tz::graphics::VertexDeclaration;
using tz::graphics::VertexElement;

namespace {

constexpr int32_t kUsagePosition = 0, kUsageNormal = 2, kUsageColour0 = 3, kUsageColour1 = 5, kUsageTexture0 = 6,
                  kUsageBlendIndices = 14, kUsageBlendWeights = 15, kUsagePointSize = 16, kUsageTangent = 19,
                  kUsageBinormal = 20;
constexpr uint8_t kTypeUByte4 = 5, kTypeUByte4N = 8, kTypeColour = 4, kTypeFloat16x2 = 15, kTypeFloat16x4 = 16,
                  kTypeShort2 = 6, kTypeShort4 = 7;

// Tokens are collected here first because CreateVertexDeclaration needs the final element count.
struct ParsedElement
{
    uint16_t stream;
    uint8_t type;
    int32_t usage;
};

// The element type of a letter, count digit and type letter; false outside the tables.
bool ElementType(char letter, char count, char typeLetter, uint8_t& type)
{
    switch (typeLetter)
    {
    case 'F':
    case 'f':
        if (count < '1' || count > '4')
            return false;
        // Counts 1 to 4 map to types 0 to 3, so "3F" gives 2.
        type = uint8_t(count - '1');
        return true;
    case 'B':
    case 'b':
        // For bytes the usage letter picks the type and the count digit is ignored: W4B gives 8,
        // C4B gives 4 and N4B gives 5.
        if (letter == 'L' || letter == 'W')
            type = kTypeUByte4N;
        else if (letter == 'C' || letter == 'T')
            type = kTypeColour;
        else
            type = kTypeUByte4;
        return true;
    case 'H':
    case 'h':
        // A count other than 2 selects the four-component type, and the same holds for shorts
        // below.
        type = count == '2' ? kTypeFloat16x2 : kTypeFloat16x4;
        return true;
    case 'S':
    case 's':
        type = count == '2' ? kTypeShort2 : kTypeShort4;
        return true;
    default:
        return false;
    }
}

struct FormatHash
{
    size_t operator()(const std::string& text) const { return Zo::StdC::FNV1Hash(text.data(), text.size()); }
};

using DeclarationCache = std::unordered_map<std::string, VertexDeclaration*, FormatHash>;

DeclarationCache& Cache()
{
    // Created on first use, so it is ready even for a call made during static initialisation.
    static DeclarationCache cache;
    return cache;
}

const uint32_t kPackedNormalsOn = 1;

} // namespace

VertexDeclaration* ParseVertexFormat(const char* text)
{
    if (!text || !*text)
        return nullptr;
    // One or two characters left over at the end are ignored: "V3FN" is read as a single token.
    const size_t tokens = std::strlen(text) / 3;
    ParsedElement elements[kMaxFormatElements];
    uint32_t count = 0, textureTokens = 0, colourTokens = 0;
    uint16_t stream = 0;
    int32_t nextTexture = kUsageTexture0;
    for (size_t t = 0; t < tokens; ++t)
    {
        const char* token = text + 3 * t;
        // Must be tested before the letter switch, which rejects S. The match is on capitals,
        // which GetVertexDeclaration supplies. Later elements belong to the next stream.
        if (token[0] == 'S' && token[1] == 'T' && token[2] == 'R')
        {
            ++stream;
            continue;
        }
        const char letter = char(std::toupper(static_cast<unsigned char>(token[0])));
        // Skips a texture slot without adding an element: in "T0FT2F" the second token gets usage
        // 7 instead of 6. The skipped slot still counts towards the texture limit.
        if (letter == 'T' && token[1] == '0')
        {
            if (++textureTokens > kMaxFormatTextureTokens)
                return nullptr;
            ++nextTexture;
            continue;
        }
        int32_t usage;
        switch (letter)
        {
        case 'V': usage = kUsagePosition; break;
        case 'N': usage = kUsageNormal; break;
        case 'C':
        // C and L share one counter: the first of either takes colour 0 and any later one colour
        // 1.
        case 'L': usage = colourTokens++ == 0 ? kUsageColour0 : kUsageColour1; break;
        case 'T':
            if (++textureTokens > kMaxFormatTextureTokens)
                return nullptr;
            usage = nextTexture++;
            break;
        case 'I': usage = kUsageBlendIndices; break;
        case 'W': usage = kUsageBlendWeights; break;
        case 'P': usage = kUsagePointSize; break;
        case 'G': usage = kUsageTangent; break;
        case 'B': usage = kUsageBinormal; break;
        default: return nullptr;
        }
        uint8_t type;
        // The capacity test comes before the write below, so one element too many rejects the
        // whole string.
        if (!ElementType(letter, token[1], token[2], type) || count == kMaxFormatElements)
            return nullptr;
        elements[count++] = {stream, type, usage};
    }
    // Reached with no elements when the text is shorter than a token or holds nothing but stream
    // breaks and skipped slots.
    if (count == 0)
        return nullptr;
    VertexDeclaration* declaration = CreateVertexDeclaration(count);
    if (!declaration)
        return nullptr;
    declaration->flags |= tz::graphics::kDeclarationRebuild;
    for (uint32_t i = 0; i < count; ++i)
    {
        VertexElement& e = declaration->Elements()[i];
        e.stream = elements[i].stream;
        e.type = elements[i].type;
        e.kind = elements[i].usage;
    }
    // Runs once all elements are filled in; on failure the declaration is destroyed here, so
    // callers get a finished one or null.
    if (!declaration->Finalize())
    {
        DestroyVertexDeclaration(declaration);
        return nullptr;
    }
    return declaration;
}

VertexDeclaration* GetVertexDeclaration(const char* text)
{
    if (!text || !*text)
        return nullptr;
    // The key is upper-cased so that "v3f" and "V3F" share one declaration.
    std::string key(text);
    for (char& c : key)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    DeclarationCache& cache = Cache();
    auto it = cache.find(key);
    if (it != cache.end() && it->second)
        return it->second;
    VertexDeclaration* declaration = ParseVertexFormat(key.c_str());
    // Failures are not stored, so a bad string is parsed again at each request and the cache holds
    // no null entries.
    if (declaration)
        cache[key] = declaration;
    return declaration;
}

// Scans the whole cache by layout, since different texts can describe equal declarations. With
// several matches, which one is returned depends on the map's order.
VertexDeclaration* FindEquivalentVertexDeclaration(const VertexDeclaration* declaration)
{
    for (const auto& [text, cached] : Cache())
        if (VertexDeclarationsEqual(cached, declaration))
            return cached;
    return nullptr;
}

bool VertexDeclarationsEqual(const VertexDeclaration* a, const VertexDeclaration* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    // The counts are compared first, so memcmp stays within both element arrays.
    return a->stride == b->stride && a->count == b->count &&
           std::memcmp(a->Elements(), b->Elements(), size_t(a->count) * sizeof(VertexElement)) == 0;
}

uint32_t GetVertexElementOffsets(const VertexDeclaration* declaration, uint8_t* offsets)
{
    if (!declaration)
        return 0;
    // Writes one byte per element, so the caller's array needs room for count entries and offsets
    // have to be below 256.
    for (uint32_t i = 0; i < declaration->count; ++i)
        offsets[i] = uint8_t(declaration->Elements()[i].offset);
    return declaration->count;
}

// Pointers handed out by GetVertexDeclaration are invalid after this call.
void ClearVertexDeclarationCache()
{
    DeclarationCache& cache = Cache();
    for (auto& [text, declaration] : cache)
        DestroyVertexDeclaration(declaration);
    cache.clear();
}

uint32_t GetVertexDeclarationCacheSize() { return uint32_t(Cache().size()); }

void SelectPackedNormalMode(const VertexDeclaration* declaration)
{
    // The mask has one bit per usage, so normals are bit 2, value 4. Without a normal the shader
    // data is left as it is.
    if (!declaration || !(declaration->kindMask & (1u << kUsageNormal)))
        return;
    const int index = declaration->FindElement(kUsageNormal);
    // This sets the entry for byte normals and does not clear it for other types.
    if (index >= 0 && declaration->Elements()[index].type == kTypeUByte4)
        SetShaderData(kShaderDataIDPackedNormals, &kPackedNormalsOn);
}
