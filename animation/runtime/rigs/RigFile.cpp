/*
 * Reads a creature rig from LineScript text and derives the per-block geometry, identifiers and
 * hierarchy links. LoadRigFromFile registers command objects that share one RigFileContext: the
 * top-level ones set rig-wide values, and the block command opens a slot in rig.blocks for the key
 * commands to fill. Values that can't be used until the whole block is known wait in the context,
 * and the block's end turns them into centre, extents and joint offsets. The count must therefore
 * come before the blocks, and a parent before its children. Symmetry links may point forward, so
 * they are translated after parsing.
 */
#include "animation/runtime/rigs/RigFile.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "graphics/core/maths/Vector.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <map>
#include <string>

using Zo::LineScript::cError;

namespace {

// State of one load, held by reference in the commands, so it must outlive the parser's use of
// them.
struct RigFileContext
{
    // Slot of the open or next block. It advances when a block ends normally, so it is also the
    // number of completed blocks.
    int32_t blockIndex = 0;
    int32_t capabilityCount = 0;
    // Staged until the block ends, because the keys may come in any order and the centre needs
    // position, orientation and both corners together.
    float position[3] = {0, 0, 0};
    float jointPosition[3] = {0, 0, 0};
    float boxMin[3] = {0, 0, 0};
    float boxMax[3] = {0, 0, 0};
    bool blockOpen = false;
    cCreatureRig* rig = nullptr;
    // Maps the numbers written after "block" to slots in rig.blocks. If the file gives block 7 and
    // then block 3, they map to 0 and 1.
    std::map<int32_t, int32_t> fileIndexMap;

    // Valid while blockIndex is below the size of rig.blocks, which the block command checks
    // before it opens a block.
    RigBlock& Current() { return rig->blocks[size_t(blockIndex)]; }
};

// Copies text cut to capacity - 1 characters. strncpy adds no terminator when the text fills the
// space, so the last byte is set by hand; capacity must be at least 1.
void CopyText(char* out, size_t capacity, const char* text)
{
    std::strncpy(out, text, capacity - 1);
    out[capacity - 1] = 0;
}

// Parses into a local array first, so an exception on a later number leaves out unchanged instead
// of half written. The array limits n to 4.
void ReadFloats(LineScript::Parser& parser, LineScript::Line& line, float* out, int32_t n)
{
    const char* const* args = line.GetArguments(n);
    float values[4];
    for (int32_t i = 0; i < n; ++i)
        values[i] = parser.ParseFloat(args[i]);
    for (int32_t i = 0; i < n; ++i)
        out[i] = values[i];
}

// The instance id of a block named "0x...": its leading hexadecimal number as a signed 32-bit
// value, larger values giving 0x7fffffff.
uint32_t LeadingHexId(const char* text)
{
    // Needs at least two characters in text, since the scan starts after the prefix. It stops at
    // the first character that is not a hexadecimal digit: "0x1Fz" gives 31, and "0x" alone gives
    // 0.
    uint64_t value = 0;
    for (const char* p = text + 2; *p; ++p)
    {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            break;
        value = value * 16 + uint64_t(digit);
        // Checking after each digit keeps value within 31 bits before the next multiplication, so
        // the 64-bit sum can't overflow however long the name is. "0x80000000" passes the limit on
        // its eighth digit and returns 0x7FFFFFFF.
        if (value > 0x7FFFFFFFu)
            return 0x7FFFFFFFu;
    }
    return uint32_t(value);
}

enum class TopKey
{
    Name,
    IsPlant,
    IgnoreGait,
    Cal3DRoot,
    NumBlocks,
};

// One instance serves one top-level keyword, and mKey selects which rig field the line's single
// argument sets.
class RigTopCommand final : public LineScript::Command
{
public:
    RigTopCommand(RigFileContext& context, TopKey key) : mContext(context), mKey(key) {}

    void ParseLine(LineScript::Line& line) override
    {
        LineScript::Parser& parser = *GetParser();
        const char* arg = line.GetArguments(1)[0];
        cCreatureRig& rig = *mContext.rig;
        switch (mKey)
        {
        // The value is dropped because the rig takes its name from the file path.
        case TopKey::Name: return;
        case TopKey::IsPlant: rig.isPlant = parser.ParseInt(arg); return;
        case TopKey::IgnoreGait: rig.ignoreGait = parser.ParseBool(arg) ? 1 : 0; return;
        case TopKey::Cal3DRoot: rig.cal3DRootBlockIndex = parser.ParseInt(arg); return;
        case TopKey::NumBlocks:
        {
            const int32_t count = parser.ParseInt(arg);
            // Checked before the conversion to size_t, where a negative count would become a huge
            // size.
            if (count < 0 || count > kRigMaxBlocks)
                throw cError("numBlocks %d out of range: 0 to %d", count, kRigMaxBlocks);
            // Resizing now could remove or move the block whose keys are still being read.
            if (mContext.blockOpen)
                throw cError("numBlocks inside a block");
            rig.blocks.resize(size_t(count));
            return;
        }
        }
    }

private:
    RigFileContext& mContext;
    TopKey mKey;
};

enum class BlockKey
{
    Name,
    InstanceId,
    Version,
    ParentIndex,
    SymmetricIndex,
    JointPosition,
    SubmeshIndex,
    LeftHanded,
    BoneName,
    Cal3DOrigin,
    Position,
    EffectsOrigin,
    Orientation,
    BoxMin,
    BoxMax,
    Scale,
    SoundFoot,
    SoundMouth,
    SoundWeapon,
    Cap,
    Deform,
    Mass,
    IgnoreGait,
    Jigglable,
    ExtraJiggly,
};

// Handles one key inside a block. Some keys write straight to the open block, others to the staged
// values in the context that EndBlock combines.
class RigBlockKey final : public LineScript::Command
{
public:
    RigBlockKey(RigFileContext& context, BlockKey key) : mContext(context), mKey(key) {}

    void ParseLine(LineScript::Line& line) override
    {
        LineScript::Parser& parser = *GetParser();
        RigFileContext& c = mContext;
        RigBlock& block = c.Current();
        switch (mKey)
        {
        case BlockKey::Name: CopyText(block.name, sizeof block.name, line.GetArguments(1)[0]); return;
        case BlockKey::InstanceId: block.instanceId = parser.ParseUInt(line.GetArguments(1)[0]); return;
        // These two keys are accepted, but their argument is not stored.
        case BlockKey::Version:
        case BlockKey::SoundWeapon: line.GetArguments(1); return;
        // Translated at once through fileIndexMap, which is why a parent has to be read before its
        // children. -1 marks a root and bypasses the map.
        case BlockKey::ParentIndex:
        {
            const int32_t value = parser.ParseInt(line.GetArguments(1)[0]);
            // A parent not read yet maps to block 0.
            block.parentIndex = value == -1 ? -1 : c.fileIndexMap[value];
            return;
        }
        // Still a file index here. LoadRigFromFile translates it after parsing, because the
        // partner block may come later in the file.
        case BlockKey::SymmetricIndex: block.symmetricIndex = parser.ParseInt(line.GetArguments(1)[0]); return;
        case BlockKey::JointPosition: ReadFloats(parser, line, c.jointPosition, 3); return;
        case BlockKey::SubmeshIndex: block.submeshIndex = parser.ParseInt(line.GetArguments(1)[0]); return;
        case BlockKey::LeftHanded: block.leftHanded = parser.ParseBool(line.GetArguments(1)[0]) ? 1 : 0; return;
        case BlockKey::BoneName: CopyText(block.boneName, sizeof block.boneName, line.GetArguments(1)[0]); return;
        case BlockKey::Cal3DOrigin: ReadFloats(parser, line, block.cal3DOrigin, 3); return;
        case BlockKey::Position: ReadFloats(parser, line, c.position, 3); return;
        case BlockKey::EffectsOrigin: ReadFloats(parser, line, block.effectsOrigin, 3); return;
        case BlockKey::Orientation: ReadFloats(parser, line, block.orientation, 4); return;
        case BlockKey::BoxMin: ReadFloats(parser, line, c.boxMin, 3); return;
        case BlockKey::BoxMax: ReadFloats(parser, line, c.boxMax, 3); return;
        case BlockKey::Scale: ReadFloats(parser, line, &block.scale, 1); return;
        case BlockKey::Mass: ReadFloats(parser, line, &block.mass, 1); return;
        case BlockKey::SoundFoot: block.soundIdFoot = uint32_t(parser.ParseInt(line.GetArguments(1)[0])); return;
        case BlockKey::SoundMouth: block.soundIdMouth = uint32_t(parser.ParseInt(line.GetArguments(1)[0])); return;
        case BlockKey::Cap:
        {
            const char* const* args = line.GetArguments(2);
            const int32_t level = parser.ParseInt(args[1]);
            // Capabilities beyond kMaxIds are dropped without an error, after their level has been
            // parsed. The entries fill the arrays from 0 in file order.
            if (c.capabilityCount >= BlockCapabilities::kMaxIds)
                return;
            block.capabilities.ids[c.capabilityCount] = CapabilityIdOfName(args[0]);
            block.capabilities.levels[c.capabilityCount] = uint8_t(level);
            ++c.capabilityCount;
            return;
        }
        case BlockKey::Deform:
        {
            const char* const* args = line.GetArguments(2);
            const uint32_t id = uint32_t(parser.ParseInt(args[0]));
            const float amount = parser.ParseFloat(args[1]);
            block.deformChannels.Add4(id, 0, amount, 1.0f);
            return;
        }
        // Writes the rig-wide flag, not a block field, so the last ignoreGait line read wins,
        // whether it stands inside or outside a block.
        case BlockKey::IgnoreGait: c.rig->ignoreGait = parser.ParseBool(line.GetArguments(1)[0]) ? 1 : 0; return;
        case BlockKey::Jigglable: block.jigglable = parser.ParseBool(line.GetArguments(1)[0]) ? 1 : 0; return;
        case BlockKey::ExtraJiggly: block.extraJiggly = parser.ParseBool(line.GetArguments(1)[0]) ? 1 : 0; return;
        }
    }

private:
    RigFileContext& mContext;
    BlockKey mKey;
};

// Serves both as the command for the "block" line and as the command block that receives the lines
// after it. One instance is reused for each block in the file, so per-block state lives in the
// context or the rig.
class RigBlockCommand final : public LineScript::CommandBlock
{
public:
    explicit RigBlockCommand(RigFileContext& context) : mContext(context) {}

    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::CommandBlock::SetParser(parser, context);
        // Registers the keys on the first call; without the guard, a further call would allocate
        // and add a second set.
        if (!mRegistered)
        {
            mRegistered = true;
            RegisterRigBlockKeys();
        }
    }

    // BeginRigBlock.
    void ParseLine(LineScript::Line& line) override
    {
        RigFileContext& c = mContext;
        const int32_t fileIndex = GetParser()->ParseInt(line.GetArguments(1)[0]);
        if (c.blockOpen)
            throw cError("block %d inside a block", fileIndex);
        // Must pass before Current() is used. With numBlocks 2, a third block arrives with
        // blockIndex 2 and is refused.
        if (size_t(c.blockIndex) >= c.rig->blocks.size())
            throw cError("block %d beyond the %d blocks declared by numBlocks", fileIndex,
                         int32_t(c.rig->blocks.size()));
        c.capabilityCount = 0;
        RigBlock& block = c.Current();
        ResetRigBlock(block);
        // The defaults set after the reset include markers for keys that may not appear: instance
        // id 0xFFFFFFFF makes EndBlock derive one from the name, and symmetric index -2 is left
        // alone by the final translation.
        block.groupId = 0x40626000u;
        block.instanceId = 0xFFFFFFFFu;
        block.index = c.blockIndex;
        block.symmetricIndex = -2;
        block.fileIndex = fileIndex;
        // A repeated file index redirects later references to the newer block.
        c.fileIndexMap[fileIndex] = c.blockIndex;
        c.blockOpen = true;
        GetParser()->PushBlock(this);
    }

    // EndRigBlock.
    void EndBlock(bool abandoned) override
    {
        // An abandoned block clears blockOpen but gets no derived values and does not advance
        // blockIndex, so it isn't counted as complete.
        RigFileContext& c = mContext;
        c.blockOpen = false;
        if (abandoned)
            return;
        cCreatureRig& rig = *c.rig;
        RigBlock& block = c.Current();
        const float* q = block.orientation;
        // Moves the block's position from the file's origin to the centre of its box. With no
        // rotation, position (1,0,0) and corners (0,0,0) and (2,4,2), the centre is (1,2,1) and
        // the block lands at (2,2,1).
        float centre[3], rotated[3], delta[3];
        for (int i = 0; i < 3; ++i)
            centre[i] = (c.boxMin[i] + c.boxMax[i]) * 0.5f;
        QuaternionRotateVector3(rotated, q, centre);
        for (int i = 0; i < 3; ++i)
            block.position[i] = c.position[i] + rotated[i];
        // The file's origin seen from the box centre, in the block's own axes; (-1,-2,-1) in the
        // same example.
        for (int i = 0; i < 3; ++i)
            delta[i] = c.position[i] - block.position[i];
        CreatureAnim::QuatRotateInverse(block.originOffset, q, delta);
        for (int i = 0; i < 3; ++i)
        {
            const float half = (c.boxMax[i] - c.boxMin[i]) * 0.5f;
            // A flat or inverted axis gets 0.5, so each half extent stays positive: corners 3 and
            // 3 give 0, which becomes 0.5.
            block.halfExtents[i] = half > 0.0f ? half : 0.5f;
        }
        // Done ahead of the parent step, which reads this block's capability flags, and before
        // later children test this block for being rigid.
        NormalizeCapabilities(block.capabilities);
        block.firstChildIndex = -1;
        block.childCount = 0;
        // The named parent has already been through this step, so its own parentIndex is final.
        // With root 0, rigid 1 under 0 and rigid 2 under 1, block 2 moves to 0, and a child of 2
        // then moves to 0 as well.
        if (block.parentIndex != -1 && rig.IsBlock(block.parentIndex))
        {
            const RigBlock& named = rig.blocks[size_t(block.parentIndex)];
            // A rigid parent hands its children to its own parent, one level only; a rigid
            // root keeps them.
            if ((named.capabilities.activeFlags & kCapFlagRigd) && named.parentIndex != -1)
                block.parentIndex = named.parentIndex;
            if (rig.IsBlock(block.parentIndex))
            {
                RigBlock& parent = rig.blocks[size_t(block.parentIndex)];
                ++parent.childCount;
                // Expresses the joint relative to both box centres, each in its own block's axes.
                // The parent's position is already its centre, because it was finished earlier.
                for (int i = 0; i < 3; ++i)
                    delta[i] = c.jointPosition[i] - parent.position[i];
                CreatureAnim::QuatRotateInverse(block.jointInParent, parent.orientation, delta);
                for (int i = 0; i < 3; ++i)
                    delta[i] = c.jointPosition[i] - block.position[i];
                CreatureAnim::QuatRotateInverse(block.jointInBlock, q, delta);
                // Subtracting originOffset makes a spin block's pivot run from the file's origin
                // instead of the box centre. If the joint lies exactly on that origin, the pivot
                // and its length are zero.
                const bool spin = (block.capabilities.flags & kCapFlagSpin) != 0;
                for (int i = 0; i < 3; ++i)
                    block.pivot[i] = block.jointInBlock[i] - (spin ? block.originOffset[i] : 0.0f);
                block.pivotLength = Vector3Length(block.pivot);
            }
        }
        block.nearestDistance = kRigLargestFloat;
        // Left until the end because the name may follow other keys. The stored, possibly
        // shortened name is used: "0x2A" gives 42, and other names are hashed. An explicit
        // 0xFFFFFFFF in the file counts as not given.
        if (block.instanceId == 0xFFFFFFFFu)
        {
            if (block.name[0] == '0' && block.name[1] == 'x')
                block.instanceId = LeadingHexId(block.name);
            else
                block.instanceId = Zo::StdC::FNV1HashString8NoCase(block.name);
        }
        // Converts the point in place from the file's origin to the box centre, so it must run
        // once per block and after scale and originOffset are known. Offset -1, value 0.5 and
        // scale 2 give 0.
        for (int i = 0; i < 3; ++i)
            block.effectsOrigin[i] = block.originOffset[i] + block.effectsOrigin[i] * block.scale;
        // Last, because Current() must refer to this block until here.
        ++c.blockIndex;
    }

private:
    void RegisterRigBlockKeys()
    {
        // Keyword spellings as they appear in the file, each tied to the kind that RigBlockKey
        // switches on.
        static const struct
        {
            const char* key;
            BlockKey kind;
        } kKeys[] = {
            {"name", BlockKey::Name},
            {"instanceId", BlockKey::InstanceId},
            {"version", BlockKey::Version},
            {"parentIndex", BlockKey::ParentIndex},
            {"symmetricIndex", BlockKey::SymmetricIndex},
            {"jointPosition", BlockKey::JointPosition},
            {"submeshIndex", BlockKey::SubmeshIndex},
            {"leftHanded", BlockKey::LeftHanded},
            {"cal3DBoneName", BlockKey::BoneName},
            {"cal3DOrigin", BlockKey::Cal3DOrigin},
            {"position", BlockKey::Position},
            {"effectsOrigin", BlockKey::EffectsOrigin},
            {"orientation", BlockKey::Orientation},
            {"bBoxMin", BlockKey::BoxMin},
            {"bBoxMax", BlockKey::BoxMax},
            {"scale", BlockKey::Scale},
            {"soundIDFoot", BlockKey::SoundFoot},
            {"soundIDMouth", BlockKey::SoundMouth},
            {"soundIDWeapon", BlockKey::SoundWeapon},
            {"cap", BlockKey::Cap},
            {"deformChannel", BlockKey::Deform},
            {"mass", BlockKey::Mass},
            {"ignoreGait", BlockKey::IgnoreGait},
            {"jigglable", BlockKey::Jigglable},
            {"extraJiggly", BlockKey::ExtraJiggly},
        };
        for (const auto& key : kKeys)
            AddCommand(key.key, new RigBlockKey(mContext, key.kind));
    }

    RigFileContext& mContext;
    bool mRegistered = false;
};

} // namespace

bool LoadRigFromFile(cCreatureRig& rig, const char* path)
{
    if (!path)
        return false;
    std::string resolved;
    Zo::IO::CaseInsensitivePath::Resolve(path, resolved);
    // Holds the 12 characters of "group blocks" plus the terminator, so the later test matches
    // that text at the very start of the line.
    char firstLine[13] = {};
    {
        // With an error code, a failed lookup reports false instead of throwing.
        std::error_code error;
        if (!std::filesystem::is_regular_file(resolved, error))
            return false;
        std::ifstream file(resolved);
        if (!file)
            return false;
        file.get(firstLine, sizeof firstLine, '\n');
    }
    // Comes after the file has been opened, so the earlier failures keep the rig's old contents.
    rig.Reset();
    CopyText(rig.sourceName, sizeof rig.sourceName, path);
    // The name is the file-name part cut at its last '.'.
    std::string fileName = Zo::IO::CaseInsensitivePath::Normalize(path);
    // Uses the path as passed in, not the resolved one. "rigs/Cat.v2.blocks" gives "Cat.v2".
    if (const size_t slash = fileName.rfind('/'); slash != std::string::npos)
        fileName.erase(0, slash + 1);
    if (const size_t dot = fileName.rfind('.'); dot != std::string::npos)
        fileName.erase(dot);
    const size_t nameLength = std::min(fileName.size(), std::size(rig.name) - 1);
    // Widens byte by byte. Going through uint8_t keeps 0xE9 as 0x00E9, where a signed char would
    // extend to 0xFFE9.
    for (size_t i = 0; i < nameLength; ++i)
        rig.name[i] = char16_t(uint8_t(fileName[i]));
    rig.name[nameLength] = 0;

    RigFileContext context;
    context.rig = &rig;
    // The rig has already been reset and named by now, so this refusal does not preserve its old
    // contents.
    if (std::strstr(firstLine, "group blocks"))
        return false;

    LineScript::Parser* parser = LineScript::CreateParser();
    if (!parser)
        return false;
    parser->AddRef();
    parser->RegisterCommands();
    parser->SetCommandContext(&context);
    // The commands and the version range have to be in place before the file is parsed.
    parser->SetVersionRange(4, 5);
    parser->AddCommand("name", new RigTopCommand(context, TopKey::Name));
    parser->AddCommand("isplant", new RigTopCommand(context, TopKey::IsPlant));
    parser->AddCommand("ignoreGait", new RigTopCommand(context, TopKey::IgnoreGait));
    parser->AddCommand("cal3DRootBlockIndex", new RigTopCommand(context, TopKey::Cal3DRoot));
    parser->AddCommand("numBlocks", new RigTopCommand(context, TopKey::NumBlocks));
    parser->AddCommand("block", new RigBlockCommand(context));
    parser->Reset();
    const bool ok = parser->TryParseFile(resolved.c_str());
    // The message is fetched before the parser is shut down and released. The cleanup below runs
    // after success and failure alike.
    if (!ok)
        std::fprintf(stderr, "error occurred: '%s'\n", parser->GetLastError());
    parser->EndParse(!ok);
    parser->Shutdown();
    parser->Release();

    // Turns file indexes into slots now that the map is complete: if blocks 10 and 20 took slots 0
    // and 1, symmetricIndex 20 becomes 1. This also runs after a failed parse. -1 and -2 stay as
    // they are.
    for (RigBlock& block : rig.blocks)
        if (block.symmetricIndex != -1 && block.symmetricIndex != -2)
            block.symmetricIndex = context.fileIndexMap[block.symmetricIndex];
    if (!ok)
        return false;
    // Blocks declared by numBlocks but never given are not part of the rig.
    if (rig.blocks.size() > size_t(context.blockIndex))
        rig.blocks.resize(size_t(context.blockIndex));
    // Counted after the trim, so unused slots don't contribute. Each block's flags are recomputed
    // before activeFlags is read.
    rig.footBlockCount = 0;
    for (RigBlock& block : rig.blocks)
    {
        block.capabilities.RecomputeFlags();
        if (block.capabilities.activeFlags & kCapFlagFoot)
            ++rig.footBlockCount;
    }
    return rig.Finish();
}
