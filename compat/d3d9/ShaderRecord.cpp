/*
 * Turns a shader record into a stream of 32-bit tokens and back. Writing lays the header, SPIR-V
 * words and register entries end to end, then cuts that run into comment blocks between the
 * version token and the end token. Reading walks the blocks to find the end, joins them again and
 * checks lengths, kinds and register ranges against the joined words. The caller's record is
 * assigned after the whole payload has passed, so a failed read leaves it as it was.
 */
#include "compat/d3d9/ShaderRecord.h"

#include <algorithm>

namespace compat::d3d9 {

namespace {

// Registers each set holds (float constants as the vertex file, the larger one).
uint64_t RegisterLimit(eRegisterSet set)
{
    // These are exclusive ends: a float entry at index 250 with count 6 ends at 256 and passes,
    // with count 7 it is refused.
    switch (set) {
    case eRegisterSet::kBool: return 16;
    case eRegisterSet::kInt4: return 16;
    case eRegisterSet::kFloat4: return 256;
    case eRegisterSet::kSampler: return 20;
    case eRegisterSet::kInput: return 32;
    }
    return 0;
}

// The values 6 to 9 belong to no eRegisterKind, so a kind read from a record must pass here before
// it is cast.
bool KnownKind(uint8_t kind) { return kind <= 5 || (kind >= 10 && kind <= 12); }

constexpr size_t kCommentWords = 0x7FFF;

} // namespace

std::vector<uint32_t> WriteShaderRecord(const ShaderRecord& record)
{
    std::vector<uint32_t> out = {kShaderRecordMagic,
                                 kShaderRecordVersion,
                                 record.profile,
                                 0,
                                 uint32_t(record.spirv.size()),
                                 uint32_t(record.registers.size())};
    out.insert(out.end(), record.spirv.begin(), record.spirv.end());
    for (const ShaderRegister& r : record.registers) {
        out.push_back(uint32_t(r.kind) | uint32_t(r.set) << 8 | uint32_t(r.columns) << 16);
        out.push_back(r.index);
        out.push_back(r.count);
        out.push_back(uint32_t(r.name.size()));
        if (r.name.empty())
            continue; // a register without a name has no name words
        // The name's bytes in order, four to a little-endian word, the last padded with zeros.
        std::vector<uint32_t> name((r.name.size() + 3) / 4, 0);
        // The name "abcde" takes (5 + 3) / 4 = 2 words, 0x64636261 and 0x00000065.
        for (size_t i = 0; i < r.name.size(); ++i)
            name[i / 4] |= uint32_t(uint8_t(r.name[i])) << (8 * (i % 4));
        out.insert(out.end(), name.begin(), name.end());
    }
    // The total is known only now, so the header word left at 0 above is filled in here; the
    // reader compares it with the joined length.
    out[3] = uint32_t(out.size());
    // The version token, the record in comment blocks, the end token.
    std::vector<uint32_t> code = {record.profile};
    // A record of 40000 words becomes two blocks, one of 32767 words and one of 7233.
    for (size_t at = 0; at < out.size(); at += kCommentWords) {
        const size_t n = std::min(kCommentWords, out.size() - at);
        code.push_back(0xFFFEu | uint32_t(n) << 16);
        code.insert(code.end(), out.begin() + long(at), out.begin() + long(at + n));
    }
    code.push_back(0x0000FFFFu);
    return code;
}

size_t ShaderRecordLength(const uint32_t* code, size_t limit)
{
    if (!code || limit < 3)
        return 0;
    size_t at = 1;
    while (at < limit && (code[at] & 0xFFFFu) == 0xFFFEu) {
        at += 1 + (code[at] >> 16);
        if (at - 1 > kShaderRecordMaxWords)
            return 0;
    }
    return at < limit && code[at] == 0x0000FFFFu ? at + 1 : 0;
}

bool ReadShaderRecord(const uint32_t* code, size_t available, ShaderRecord& record, size_t* length)
{
    const size_t end = ShaderRecordLength(code, available);
    if (end == 0 || (code[0] >> 17) != 0x7FFFu)
        return false;
    std::vector<uint32_t> payload;
    for (size_t at = 1; at + 1 < end; at += 1 + (code[at] >> 16))
        payload.insert(payload.end(), code + at + 1, code + at + 1 + (code[at] >> 16));
    const uint32_t* words = payload.data();
    available = payload.size();
    if (available < kShaderRecordHeaderWords || words[0] != kShaderRecordMagic || words[1] != kShaderRecordVersion ||
        words[2] != code[0])
        return false;
    const uint32_t profile = words[2];
    const uint32_t kind = profile >> 16;
    if (kind != 0xFFFEu && kind != 0xFFFFu)
        return false;
    const uint64_t total = words[3];
    if (total < kShaderRecordHeaderWords || total != available || total > kShaderRecordMaxWords)
        return false;
    const uint64_t spirvWords = words[4];
    const uint64_t entries = words[5];
    // The length tests stand before words[6] on purpose: they prove that the word lies inside the
    // payload.
    if (spirvWords < 5 || kShaderRecordHeaderWords + spirvWords > total || words[6] != 0x07230203u)
        return false;
    ShaderRecord out;
    out.profile = profile;
    out.spirv.assign(words + kShaderRecordHeaderWords, words + kShaderRecordHeaderWords + spirvWords);
    uint64_t at = kShaderRecordHeaderWords + spirvWords;
    // An entry takes at least four words, so a false entry count is refused before reserve could
    // ask for a huge amount of memory.
    if (entries > (total - at) / 4)
        return false;
    out.registers.reserve(size_t(entries));
    for (uint64_t i = 0; i < entries; ++i) {
        if (at + 4 > total)
            return false;
        const uint32_t head = words[at];
        ShaderRegister r;
        const uint8_t k = uint8_t(head & 0xFF);
        const uint8_t set = uint8_t((head >> 8) & 0xFF);
        if (!KnownKind(k) || set > uint8_t(eRegisterSet::kInput) || (head >> 24) != 0)
            return false;
        r.kind = eRegisterKind(k);
        r.set = eRegisterSet(set);
        r.columns = uint8_t((head >> 16) & 0xFF);
        r.index = words[at + 1];
        r.count = words[at + 2];
        const uint64_t nameBytes = words[at + 3];
        at += 4;
        if (nameBytes > 256 || at + (nameBytes + 3) / 4 > total)
            return false;
        // The sum is made in 64 bits, so a large index plus a large count cannot wrap round into
        // the allowed range.
        if (r.set != eRegisterSet::kInput &&
            (r.count == 0 || uint64_t(r.index) + r.count > RegisterLimit(r.set)))
            return false;
        if (r.set == eRegisterSet::kInput && r.index >= RegisterLimit(r.set))
            return false;
        r.name.assign(reinterpret_cast<const char*>(words + at), size_t(nameBytes));
        at += (nameBytes + 3) / 4;
        out.registers.push_back(std::move(r));
    }
    // Words left over after the last entry make the record malformed.
    if (at != total)
        return false;
    record = std::move(out);
    if (length)
        *length = end;
    return true;
}

} // namespace compat::d3d9
