#pragma once
// Test controls of the headless D3DX 9: the record of every compile, scripted compile
// failures, the version-check switch, the log of the mesh calls, scripted mesh-call
// failures and the counts of live buffers and meshes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace compat::d3dx9 {

struct CompileRecord
{
    std::string source; // exactly the length bytes given
    std::string function;
    std::string profile; // empty when none was given
    uint32_t flags = 0;
    bool hadDefines = false;
    // Each macro's name and value, in order, up to the terminating entry.
    std::vector<std::pair<std::string, std::string>> defines;
    bool hadInclude = false;
    bool succeeded = false;
};

const std::vector<CompileRecord>& Compiles();
void ClearCompiles();

// The next n compiles fail with message as their error text.
void FailNextCompiles(uint32_t n, const std::string& message = "error X3000: syntax error");
// D3DXCheckVersion answers false while set.
void SetVersionCheckFails(bool fails);
// Buffers handed out and not yet released.
uint32_t LiveBufferCount();
// The mesh calls that can fail, logged in order (read the log while no mesh call runs).
enum class MeshCall
{
    CreateMesh,
    LockVertexBuffer,
    LockIndexBuffer,
    LockAttributeBuffer,
    GetAttributeTable,
    GenerateAdjacency,
    CleanMesh,
    SimplifyMesh,
};
const std::vector<MeshCall>& MeshCalls();
// The call of that kind after skip more of them fails with E_FAIL (once) and changes nothing.
void FailMeshCall(MeshCall call, uint32_t skip = 0);
// Meshes made and not yet released.
uint32_t LiveMeshCount();
// Live buffers and meshes together.
uint32_t LiveObjectCount();
// Restores the defaults and clears the records (live objects are still counted).
void Reset();

// The version token the compiler writes for profile, 0 when the profile is unknown.
uint32_t ProfileToken(const std::string& profile);

} // namespace compat::d3dx9
