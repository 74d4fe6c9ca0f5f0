/*
 * Compiles Direct3D 9 HLSL to SPIR-V with glslang and packs it with a register table into a shader
 * record. The source first has its integer and boolean registers moved into the float constant
 * space; after linking, reflection turns offsets in the uniform block back into register sets and
 * numbers. The SPIR-V is then patched in place so that locations, bindings and built-ins match
 * what the device expects, which also yields the vertex input entries. Errors come back as text in
 * the style of D3DX, and the order of parse, link, reflection, patch and write matters because
 * each step reads the one before.
 */
#include "compat/d3d9/HlslCompiler.h"

#include "compat/d3d9/ShaderRecord.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <regex>

namespace compat::d3d9 {

namespace {


// SPIR-V numbers used here.
constexpr uint32_t kOpDecorate = 71, kOpVariable = 59, kOpTypePointer = 32, kOpDecorateString = 5632,
                   kOpExecutionMode = 16, kOpFunction = 54, kOpTypeInt = 21, kOpTypeVector = 23;
constexpr uint32_t kDecorationBuiltIn = 11, kDecorationLocation = 30, kDecorationBinding = 33,
                   kDecorationUserSemantic = 5635;
constexpr uint32_t kStorageUniformConstant = 0, kStorageInput = 1, kStorageUniform = 2, kStorageOutput = 3;
constexpr uint32_t kBuiltInPosition = 0, kBuiltInPointSize = 1, kBuiltInFragDepth = 22;
constexpr uint32_t kExecutionModeDepthReplacing = 12;

// A semantic split into its name (upper case) and index: "TEXCOORD3" is ("TEXCOORD", 3).
std::pair<std::string, uint32_t> SplitSemantic(const std::string& semantic)
{
    size_t end = semantic.size();
    while (end > 0 && std::isdigit(uint8_t(semantic[end - 1])))
        --end;
    std::string name;
    for (size_t i = 0; i < end; ++i)
        name += char(std::toupper(uint8_t(semantic[i])));
    // A semantic without digits has index 0, so "COLOR" and "COLOR0" are the same.
    const uint32_t index = end < semantic.size() ? uint32_t(std::stoul(semantic.substr(end))) : 0;
    return {name, index};
}

// The declaration usage of a vertex input semantic; -1 when there is none.
int UsageOf(const std::string& name)
{
    // The order is that of the D3DDECLUSAGE values, so the position in the array is the result:
    // TEXCOORD gives 5. Entries must not be sorted or removed.
    static const char* const kUsages[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",  "PSIZE",
                                          "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                          "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
    for (int i = 0; i < int(std::size(kUsages)); ++i)
        if (name == kUsages[i])
            return i;
    return -1;
}

// The location a value passed from the vertex to the pixel stage takes by its semantic:
// TEXCOORDn at n, COLORn at 10 + n, FOG at 12; -1 for others.
int InterstageLocation(const std::string& name, uint32_t index)
{
    // Ten is the limit because COLOR takes locations 10 and 11. Both stages use this mapping, so a
    // vertex output and the pixel input of the same semantic meet.
    if (name == "TEXCOORD" && index < 10)
        return int(index);
    if (name == "COLOR" && index < 2)
        return 10 + int(index);
    if (name == "FOG")
        return 12;
    return -1;
}

// What PatchSpirv gathers about one id. The parts arrive from separate instructions, decorations
// before the variable itself, so an entry may be incomplete while the scan is running.
struct SpirvVariable
{
    uint32_t storage = ~0u;
    uint32_t type = 0;       // the pointer type of the variable
    // Zero can mean none because the first five words of a module are its header and no
    // instruction starts there.
    size_t locationWord = 0; // the word of the Location decoration's instruction, 0 none
    size_t bindingWord = 0;
    std::string semantic;
};

// Gives the stage's interface the places the device expects: vertex inputs keep their
// locations (the register map names them), values between the stages and pixel outputs go
// where their semantics say, POSITION and PSIZE out of the vertex stage and DEPTH out of the
// pixel stage become built-ins; uniform blocks and samplers get the stage's bindings.
bool PatchSpirv(std::vector<uint32_t>& spirv, bool vertex, std::vector<ShaderRegister>& inputs, std::string& error)
{
    std::map<uint32_t, uint32_t> pointerStorage; // pointer type id -> storage class
    std::map<uint32_t, uint32_t> pointee;        // pointer type id -> the type it points to
    std::map<uint32_t, uint32_t> components;     // vector type id -> its component type
    std::map<uint32_t, bool> integers;           // integer type ids
    std::map<uint32_t, SpirvVariable> variables;
    size_t functionStart = spirv.size();
    uint32_t entryFunction = 0;
    // Instructions start after the five-word header. The first word of each holds its length in
    // the high half and its opcode in the low half, so 0x00040047 is a decoration of 4 words.
    for (size_t at = 5; at < spirv.size();) {
        const uint32_t count = spirv[at] >> 16, op = spirv[at] & 0xFFFF;
        // A zero length would keep the loop in place forever, and one past the end would read
        // outside the module.
        if (count == 0 || at + count > spirv.size()) {
            error = "malformed SPIR-V";
            return false;
        }
        if (op == 15 && count >= 3 && !entryFunction) // OpEntryPoint
            entryFunction = spirv[at + 2];
        if (op == kOpTypePointer && count >= 4) {
            pointerStorage[spirv[at + 1]] = spirv[at + 2];
            pointee[spirv[at + 1]] = spirv[at + 3];
        } else if (op == kOpTypeInt && count >= 4)
            integers[spirv[at + 1]] = true;
        else if (op == kOpTypeVector && count >= 4)
            components[spirv[at + 1]] = spirv[at + 2];
        else if (op == kOpVariable && count >= 4) {
            auto it = pointerStorage.find(spirv[at + 1]);
            // Types are declared before the variables that use them, so the pointer type has
            // normally been seen. The variable's own storage word is the fallback.
            variables[spirv[at + 2]].storage = it != pointerStorage.end() ? it->second : spirv[at + 3];
            variables[spirv[at + 2]].type = spirv[at + 1];
        } else if (op == kOpDecorate && count >= 4 && spirv[at + 2] == kDecorationLocation)
            variables[spirv[at + 1]].locationWord = at;
        else if (op == kOpDecorate && count >= 4 && spirv[at + 2] == kDecorationBinding)
            variables[spirv[at + 1]].bindingWord = at;
        else if (op == kOpDecorateString && count >= 4 && spirv[at + 2] == kDecorationUserSemantic) {
            const char* text = reinterpret_cast<const char*>(&spirv[at + 3]);
            // The string is packed four bytes to a word and padded with zeros. The length is
            // bounded by the instruction: 5 words leave 2 for text, at most 8 bytes.
            variables[spirv[at + 1]].semantic.assign(text, strnlen(text, size_t(count - 3) * 4));
        } else if (op == kOpFunction && functionStart == spirv.size())
            functionStart = at;
        at += count;
    }
    bool depthReplaced = false;
    for (auto& [id, v] : variables) {
        if (v.bindingWord) {
            // The uniform block gets one fixed binding for each stage. Samplers keep their
            // register number and add the stage's base, so the two stages do not have to share
            // numbers.
            uint32_t& binding = spirv[v.bindingWord + 3];
            if (v.storage == kStorageUniform)
                binding = vertex ? kVertexUniformBinding : kPixelUniformBinding;
            else if (v.storage == kStorageUniformConstant)
                binding += vertex ? kVertexSamplerBinding : kPixelSamplerBinding;
        }
        if (!v.locationWord || v.semantic.empty())
            continue;
        const auto [name, index] = SplitSemantic(v.semantic);
        // Points at the decoration kind, with its operand next. Location and BuiltIn both take one
        // operand, so one can be rewritten as the other without changing the length, and the word
        // positions stored above stay valid.
        uint32_t* decoration = &spirv[v.locationWord + 2];
        if (vertex && v.storage == kStorageInput) {
            const int usage = UsageOf(name);
            if (usage < 0) {
                error = "unknown vertex input semantic '" + v.semantic + "'";
                return false;
            }
            ShaderRegister r;
            r.set = eRegisterSet::kInput;
            r.index = decoration[1];
            // For an input the count field carries the usage in the low byte and the semantic
            // index above it: TEXCOORD1 is 5 | 1 << 8 = 261. The location goes into the index
            // field.
            r.count = uint32_t(usage) | index << 8;
            r.name = v.semantic;
            // Integer inputs (blend indices as int4) read the vertex data as integers.
            auto type = pointee.find(v.type);
            if (type != pointee.end()) {
                auto component = components.find(type->second);
                // A vector is reduced to its component type, and a scalar input is looked up as it
                // is.
                const uint32_t scalar = component != components.end() ? component->second : type->second;
                if (integers.count(scalar))
                    r.kind = eRegisterKind::kIntegerInput;
            }
            inputs.push_back(r);
            continue;
        }
        const bool out = v.storage == kStorageOutput;
        if (vertex && out && name == "POSITION" && index == 0) {
            decoration[0] = kDecorationBuiltIn;
            decoration[1] = kBuiltInPosition;
        } else if (vertex && out && name == "PSIZE") {
            decoration[0] = kDecorationBuiltIn;
            decoration[1] = kBuiltInPointSize;
        } else if (!vertex && out && name == "DEPTH") {
            decoration[0] = kDecorationBuiltIn;
            decoration[1] = kBuiltInFragDepth;
            depthReplaced = true;
        } else if (!vertex && out && name == "COLOR") {
            // A pixel colour goes to the render target of its index, so COLOR1 is written at
            // location 1 rather than the 11 used between the stages.
            decoration[1] = index;
        } else if (name.rfind("SV_", 0) != 0) {
            const int location = InterstageLocation(name, index);
            // Semantics without a fixed place keep the location glslang assigned.
            if (location >= 0)
                decoration[1] = uint32_t(location);
        }
    }
    // Inserting words shifts all later positions, so this has to come after the decorations have
    // been patched.
    if (depthReplaced && entryFunction) {
        // The pixel stage writes its depth: say so before the first function.
        const uint32_t mode[] = {3u << 16 | kOpExecutionMode, entryFunction, kExecutionModeDepthReplacing};
        // SPIR-V fixes the order of its sections, and execution modes follow the entry points. The
        // new instruction goes behind the last of the capabilities, extensions, imports, memory
        // model, entry points and existing modes.
        size_t insertAt = 5;
        for (size_t at = 5; at < functionStart;) {
            const uint32_t op = spirv[at] & 0xFFFF;
            if (op == 15 || op == kOpExecutionMode || op == 17 || op == 11 || op == 14 || op == 10)
                insertAt = at + (spirv[at] >> 16);
            at += spirv[at] >> 16;
        }
        spirv.insert(spirv.begin() + long(insertAt), std::begin(mode), std::end(mode));
    }
    return true;
}

// Integer and boolean registers become slots of the uniform block after the float registers.
std::string MapRegisters(const std::string& text)
{
    // Matches register(i3) or register( B 2 ), in either case. Float and sampler registers do not
    // match and stay as written.
    static const std::regex kRegister(R"(register\s*\(\s*([iIbB])\s*([0-9]+)\s*\))");
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), kRegister);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const bool integer = std::tolower(uint8_t(m[1].str()[0])) == 'i';
        const uint32_t n = uint32_t(std::stoul(m[2].str()));
        out.append(text, last, size_t(m.position(0)) - last);
        // register(i3) becomes a c register numbered kIntegerSlotBase + 3. CompileHlsl subtracts
        // the same base when it reads the slot back, so the two must agree.
        out += "register(c" +
               std::to_string((integer ? kIntegerSlotBase : kBooleanSlotBase) + n) + ")";
        last = size_t(m.position(0) + m.length(0));
    }
    out.append(text, last, std::string::npos);
    return out;
}

// glslang's messages as D3DX writes them: "memory(LINE): error X3000: message".
std::string DxMessages(const std::string& log)
{
    std::string out;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        start = end + 1;
        // "ERROR: memory:12: syntax error" becomes "memory(12): error X3000: syntax error". Errors
        // without a line number are handled below, and the closing line that counts compilation
        // errors is dropped, as is other output.
        static const std::regex kLine(R"(^(ERROR|WARNING): [^:]*:([0-9]+): (.*)$)");
        std::smatch m;
        if (std::regex_match(line, m, kLine)) {
            const bool error = m[1] == "ERROR";
            out += "memory(" + m[2].str() + "): " + (error ? "error X3000: " : "warning X3206: ") + m[3].str() + "\n";
        } else if (line.rfind("ERROR: ", 0) == 0 && line.find("compilation errors") == std::string::npos)
            out += "memory: error X3000: " + line.substr(7) + "\n";
    }
    return out;
}

// The constant-table class and register count of a uniform of the given GL type.
struct ConstantShape
{
    eRegisterKind kind;
    uint8_t columns;
    uint32_t registersPerElement;
};

// An array element is described here, not the whole array; the caller multiplies by the number of
// elements.
ConstantShape ShapeOf(const glslang::TType& type)
{
    if (type.isMatrix()) {
        // HLSL's default packing puts one column in a register; row_major one row.
        const bool rowMajor = type.getQualifier().layoutMatrix == glslang::ElmColumnMajor;
        // glslang holds HLSL matrices transposed, so its columns are the HLSL rows and its
        // ElmColumnMajor means row_major. A float4x3 has 4 glslang columns and 3 glslang rows: it
        // takes 3 registers by default and 4 when declared row_major.
        const uint32_t rows = uint32_t(type.getMatrixCols()), columns = uint32_t(type.getMatrixRows());
        (void)rows;
        return rowMajor ? ConstantShape{eRegisterKind::kMatrixRows, uint8_t(columns), uint32_t(type.getMatrixCols())}
                        : ConstantShape{eRegisterKind::kMatrixColumns, uint8_t(columns), uint32_t(type.getMatrixRows())};
    }
    if (type.isVector())
        return {eRegisterKind::kVector, uint8_t(type.getVectorSize()), 1};
    if (type.isStruct())
        return {eRegisterKind::kStruct, 0, 1};
    return {eRegisterKind::kScalar, 1, 1};
}

std::once_flag gInit;

} // namespace

bool CompileHlsl(const HlslSource& source, std::vector<uint32_t>& words, std::string& messages)
{
    // glslang's setup is for the whole process and must happen once, even when the first compiles
    // run on several threads.
    std::call_once(gInit, [] { glslang::InitializeProcess(); });
    // The high half of the profile tells the stage: 0xFFFE0300 is a vertex profile. Anything else
    // is compiled as a pixel shader.
    const bool vertex = (source.profile >> 16) == 0xFFFEu;
    const EShLanguage stage = vertex ? EShLangVertex : EShLangFragment;
    const std::string text = MapRegisters(source.text);
    std::string preamble;
    for (const auto& [name, value] : source.defines)
        preamble += "#define " + name + " " + value + "\n";

    // The shader keeps pointers to the text, the preamble and the arrays below, so these must live
    // until parsing is done. The program declared later refers to the shader and is destroyed
    // before it.
    glslang::TShader shader(stage);
    const char* strings[] = {text.c_str()};
    const int lengths[] = {int(text.size())};
    const char* names[] = {"memory"};
    shader.setStringsWithLengthsAndNames(strings, lengths, names, 1);
    shader.setPreamble(preamble.c_str());
    shader.setEntryPoint(source.entry.c_str());
    shader.setSourceEntryPoint(source.entry.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_1);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_3);
    // Makes glslang write the HLSL semantics into the SPIR-V. PatchSpirv depends on them: without
    // a semantic it leaves a variable's location alone and records no vertex input.
    shader.setEnvTargetHlslFunctionality1();
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    const EShMessages rules = EShMessages(EShMsgReadHlsl | EShMsgSpvRules | EShMsgVulkanRules | EShMsgHlslDX9Compatible);
    if (!shader.parse(GetDefaultResources(), 100, false, rules)) {
        messages = DxMessages(shader.getInfoLog());
        // Falls back to the raw log when no line had a known form, so a failed compile still gives
        // a message.
        if (messages.empty())
            messages = "memory: error X3000: " + std::string(shader.getInfoLog());
        return false;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    // mapIO assigns the automatic bindings and locations, so both the reflection and the SPIR-V
    // must be produced after it.
    if (!program.link(rules) || !program.mapIO()) {
        messages = "memory: error X3000: " + std::string(program.getInfoLog());
        return false;
    }
    program.buildReflection();

    ShaderRecord record;
    record.profile = source.profile;
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    glslang::GlslangToSpv(*program.getIntermediate(stage), record.spirv, &options);

    for (int i = 0; i < program.getNumUniformVariables(); ++i) {
        const glslang::TObjectReflection& u = program.getUniform(i);
        const glslang::TType* type = u.getType();
        if (!type)
            continue;
        ShaderRegister r;
        r.name = u.name;
        if (type->getBasicType() == glslang::EbtSampler) {
            const glslang::TSampler& s = type->getSampler();
            r.set = eRegisterSet::kSampler;
            r.kind = s.dim == glslang::EsdCube ? eRegisterKind::kSamplerCube
                     : s.dim == glslang::Esd3D ? eRegisterKind::kSampler3D
                                               : eRegisterKind::kSampler2D;
            r.columns = 0;
            // This is the plain sampler register, without the stage's base. PatchSpirv adds that
            // base only in the SPIR-V.
            r.index = uint32_t(u.getBinding() < 0 ? 0 : u.getBinding());
            r.count = 1;
            const uint32_t limit = vertex ? 4 : 16;
            if (r.index >= limit) {
                messages = "memory: error X4509: sampler '" + r.name + "' past the last sampler register\n";
                return false;
            }
        } else {
            if (u.offset < 0 || u.offset % 16 != 0)
                continue; // a member packed inside another register: named by its parent
            // A register is 16 bytes wide, so offset 48 is slot 3.
            const uint32_t slot = uint32_t(u.offset) / 16;
            const ConstantShape shape = ShapeOf(*type);
            const uint32_t elements = type->isArray() ? uint32_t(std::max(1, u.size)) : 1;
            r.kind = shape.kind;
            r.columns = shape.columns;
            // An array of ten float4x4 takes 4 * 10 = 40 registers.
            r.count = shape.registersPerElement * elements;
            // Undoes the shift made by MapRegisters. The highest range is tested first, since a
            // boolean slot is also above the integer base.
            if (slot >= kBooleanSlotBase) {
                r.set = eRegisterSet::kBool;
                r.index = slot - kBooleanSlotBase;
            } else if (slot >= kIntegerSlotBase) {
                r.set = eRegisterSet::kInt4;
                r.index = slot - kIntegerSlotBase;
            } else {
                r.set = eRegisterSet::kFloat4;
                r.index = slot;
                const uint32_t limit = vertex ? 256 : 224;
                // The end of the constant is tested, not just its start: a four-register matrix at
                // slot 254 ends at 258 and is refused in a vertex shader, where the limit is 256.
                if (slot + r.count > limit) {
                    messages = "memory: error X4500: constant '" + r.name + "' past the last float register\n";
                    return false;
                }
            }
        }
        record.registers.push_back(std::move(r));
    }
    std::string error;
    std::vector<ShaderRegister> inputs;
    // Patches the words already stored in the record, so it has to run before the record is
    // written. The inputs found are added behind the uniforms and samplers.
    if (!PatchSpirv(record.spirv, vertex, inputs, error)) {
        messages = "memory: error X3000: " + error + "\n";
        return false;
    }
    record.registers.insert(record.registers.end(), inputs.begin(), inputs.end());
    words = WriteShaderRecord(record);
    const std::string warnings = DxMessages(shader.getInfoLog());
    // A successful compile may still return text here, made up of warnings, so callers must go by
    // the return value and not by whether messages is empty.
    messages = warnings;
    return true;
}

} // namespace compat::d3d9
