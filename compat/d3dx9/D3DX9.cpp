/*
 * Implements a set of D3DX9 entry points: a version check, a shader compile call, and vector and
 * matrix maths. Compiling resolves the profile name to a version token, hands the source to
 * CompileHlsl, and returns the resulting words and messages in reference-counted buffers. One
 * shared state object records the compile attempts and lets a caller force failures beforehand,
 * then inspect records and live buffer counts afterwards. The maths functions use none of that
 * state; they treat vectors as rows multiplied on the left of the matrix.
 */
#include "compat/d3dx9/d3dx9.h"
#include "compat/d3dx9/D3DX9Control.h"
#include "compat/d3dx9/D3DX9MeshControl.h"
#include "compat/d3d9/HlslCompiler.h"

#include <cmath>
#include <cstring>

namespace compat::d3dx9 {
namespace {

struct State
{
    // Holds successful and failed attempts alike, in call order; the succeeded flag tells them
    // apart.
    std::vector<CompileRecord> compiles;
    uint32_t failures = 0;
    std::string failMessage;
    bool versionFails = false;
    // Moved only by the cBuffer constructor and destructor, so it follows real object lifetimes.
    // Reset leaves it alone because buffers may still be held by callers.
    uint32_t liveBuffers = 0;
};

// The function-local static is built on first use, so callers don't depend on initialisation order
// between translation units.
State& S()
{
    static State state;
    return state;
}

// Copies the bytes it is given, so the source string or vector may die while the buffer lives on.
// It starts with one reference, which belongs to whoever receives the pointer.
class cBuffer final : public ID3DXBuffer
{
public:
    explicit cBuffer(const void* data, uint32_t size) : mBytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
    {
        ++S().liveBuffers;
    }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        // The count is copied to a local because mRefs no longer exists once the object has
        // deleted itself.
        const uint32_t r = --mRefs;
        if (r == 0)
            delete this;
        return r;
    }
    void* GetBufferPointer() override { return mBytes.data(); }
    uint32_t GetBufferSize() override { return uint32_t(mBytes.size()); }

private:
    // Private, so outside code has to go through Release and can't delete a buffer directly or
    // place one on the stack.
    ~cBuffer() override { --S().liveBuffers; }
    uint32_t mRefs = 1;
    std::vector<uint8_t> mBytes;
};

} // namespace

// Returns the live list, not a snapshot: a later compile can reallocate it and invalidate
// references to its elements.
const std::vector<CompileRecord>& Compiles() { return S().compiles; }
void ClearCompiles() { S().compiles.clear(); }

// Replaces any count still pending. With n = 2 and a non-empty message, the next two compiles that
// pass the pointer check fail with that message and the third is compiled normally.
void FailNextCompiles(uint32_t n, const std::string& message)
{
    S().failures = n;
    S().failMessage = message;
}

void SetVersionCheckFails(bool fails) { S().versionFails = fails; }
uint32_t LiveBufferCount() { return S().liveBuffers; }
uint32_t LiveObjectCount() { return S().liveBuffers + LiveMeshCount(); }

void Reset()
{
    S().compiles.clear();
    S().failures = 0;
    S().failMessage.clear();
    S().versionFails = false;
    ResetMeshControls();
}

uint32_t ProfileToken(const std::string& profile)
{
    struct Entry
    {
        const char* name;
        uint32_t token;
    };
    // The high half separates vertex (0xFFFE) from pixel (0xFFFF) shaders, and the low bytes hold
    // major and minor version. ps_2_a and ps_2_b share a token, so only the recorded profile
    // string distinguishes them later.
    static const Entry kProfiles[] = {
        {"vs_1_1", 0xFFFE0101u}, {"vs_2_0", 0xFFFE0200u}, {"vs_2_a", 0xFFFE0201u}, {"vs_3_0", 0xFFFE0300u},
        {"ps_1_1", 0xFFFF0101u}, {"ps_1_2", 0xFFFF0102u}, {"ps_1_3", 0xFFFF0103u}, {"ps_1_4", 0xFFFF0104u},
        {"ps_2_0", 0xFFFF0200u}, {"ps_2_a", 0xFFFF0201u}, {"ps_2_b", 0xFFFF0201u}, {"ps_3_0", 0xFFFF0300u},
    };
    for (const Entry& e : kProfiles)
        if (profile == e.name)
            return e.token;
    // Zero is no valid token, so D3DXCompileShader can use it to detect an unknown or empty
    // profile. Matching is exact and case-sensitive.
    return 0;
}


} // namespace compat::d3dx9

using namespace compat::d3dx9;

bool D3DXCheckVersion(uint32_t d3dSdkVersion, uint32_t d3dxSdkVersion)
{
    return !S().versionFails && d3dSdkVersion == D3D_SDK_VERSION && d3dxSdkVersion == D3DX_SDK_VERSION;
}

HRESULT D3DXCompileShader(const char* source, uint32_t length, const D3DXMACRO* defines, ID3DXInclude* include,
                          const char* function, const char* profile, uint32_t flags, ID3DXBuffer** shader,
                          ID3DXBuffer** errors, ID3DXConstantTable** constantTable)
{
    // Outputs are cleared before any check, so every failure path leaves the caller with null
    // rather than a stale pointer.
    if (shader)
        *shader = nullptr;
    if (errors)
        *errors = nullptr;
    if (constantTable)
        *constantTable = nullptr;
    // This exit comes before the record is built, so such a call is not listed and does not use up
    // a forced failure.
    if (!source || !shader)
        return E_FAIL;

    CompileRecord record;
    // The explicit length means the source need not be null-terminated.
    record.source.assign(source, length);
    record.function = function ? function : "";
    record.profile = profile ? profile : "";
    record.flags = flags;
    record.hadDefines = defines != nullptr;
    // The macro array has no count; an entry with a null Name ends it. A null Definition is stored
    // as an empty string.
    for (const D3DXMACRO* m = defines; m && m->Name; ++m)
        record.defines.emplace_back(m->Name, m->Definition ? m->Definition : "");
    record.hadInclude = include != nullptr;

    std::string message;
    const uint32_t token = ProfileToken(record.profile);
    // Forced failures are tested first, so they take precedence over profile and entry point
    // errors.
    if (S().failures > 0)
    {
        --S().failures;
        message = S().failMessage;
    }
    else if (token == 0)
        message = "error X3501: invalid profile '" + record.profile + "'";
    else if (record.function.empty())
        message = "error X3501: no entry point";

    if (!message.empty())
    {
        S().compiles.push_back(record);
        // The extra byte copies the terminating null, so the buffer contents can be read as a C
        // string.
        if (errors)
            *errors = new cBuffer(message.c_str(), uint32_t(message.size() + 1));
        return D3DXERR_INVALIDDATA;
    }

    compat::d3d9::HlslSource hlsl{record.source, record.function, token, record.defines};
    std::vector<uint32_t> words;
    if (!compat::d3d9::CompileHlsl(hlsl, words, message))
    {
        S().compiles.push_back(record);
        if (errors)
            *errors = new cBuffer(message.c_str(), uint32_t(message.size() + 1));
        return D3DXERR_INVALIDDATA;
    }
    // A compile can succeed and still produce text, which is passed back through the errors output
    // alongside the shader.
    if (errors && !message.empty())
        *errors = new cBuffer(message.c_str(), uint32_t(message.size() + 1));
    *shader = new cBuffer(words.data(), uint32_t(words.size() * 4));
    if (constantTable)
        D3DXGetShaderConstantTable(words.data(), constantTable);
    record.succeeded = true;
    S().compiles.push_back(record);
    return S_OK;
}

// Vectors and matrices.

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    std::memset(out, 0, sizeof *out);
    for (int i = 0; i < 4; ++i)
        out->m[i][i] = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // Built in a local so that out may be the same matrix as a or b. With row vectors, the product
    // applies a first and then b.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

// Reduces the left half of a 4x8 table to the identity, which turns the right half from the
// identity into the inverse. For a diagonal of 2, 4, 1, 1 the determinant is 8 and the inverse
// diagonal is 0.5, 0.25, 1, 1. The input is copied first, so out may alias m.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m)
{
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            a[i][j] = m->m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    double det = 1.0;
    for (int c = 0; c < 4; ++c)
    {
        // Choosing the largest remaining entry in the column avoids dividing by a zero or
        // needlessly small pivot.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        // If even the largest candidate is zero the matrix is singular: the result is null and out
        // is left unwritten.
        if (a[pivot][c] == 0.0)
        {
            if (determinant)
                *determinant = 0.0f;
            return nullptr;
        }
        if (pivot != c)
        {
            for (int j = 0; j < 8; ++j)
                std::swap(a[c][j], a[pivot][j]);
            // Each row swap flips the determinant's sign; the product of the pivots supplies its
            // magnitude.
            det = -det;
        }
        // Saved before the division loop, which overwrites a[c][c] with 1 partway through; f below
        // is saved for the same reason.
        const double p = a[c][c];
        det *= p;
        for (int j = 0; j < 8; ++j)
            a[c][j] /= p;
        for (int r = 0; r < 4; ++r)
            if (r != c && a[r][c] != 0.0)
            {
                const double f = a[r][c];
                for (int j = 0; j < 8; ++j)
                    a[r][j] -= f * a[c][j];
            }
    }
    if (determinant)
        *determinant = float(det);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[i][j] = float(a[i][j + 4]);
    return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3Dot(v, v)); }

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    const D3DXVECTOR3 r{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    const float len = D3DXVec3Length(v);
    // A zero vector stays zero instead of causing a division by zero. Otherwise (3, 4, 0) has
    // length 5 and becomes (0.6, 0.8, 0).
    if (len == 0.0f)
        *out = D3DXVECTOR3{0.0f, 0.0f, 0.0f};
    else
        *out = D3DXVECTOR3{v->x / len, v->y / len, v->z / len};
    return out;
}

// Treats the input as a point with w = 1, so the matrix's last row, the translation, is added in
// full.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const D3DXVECTOR4 r{v->x * m->m[0][0] + v->y * m->m[1][0] + v->z * m->m[2][0] + m->m[3][0],
                        v->x * m->m[0][1] + v->y * m->m[1][1] + v->z * m->m[2][1] + m->m[3][1],
                        v->x * m->m[0][2] + v->y * m->m[1][2] + v->z * m->m[2][2] + m->m[3][2],
                        v->x * m->m[0][3] + v->y * m->m[1][3] + v->z * m->m[2][3] + m->m[3][3]};
    *out = r;
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, v, m);
    // Projects back to three dimensions: a transformed (2, 4, 6, 2) gives (1, 2, 3). When w is
    // zero, x, y and z pass through undivided.
    const float w = r.w != 0.0f ? r.w : 1.0f;
    *out = D3DXVECTOR3{r.x / w, r.y / w, r.z / w};
    return out;
}

// Leaves out the last matrix row, so translation has no effect on directions. The result is not
// renormalised, so scaling in the matrix changes its length.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const D3DXVECTOR3 r{v->x * m->m[0][0] + v->y * m->m[1][0] + v->z * m->m[2][0],
                        v->x * m->m[0][1] + v->y * m->m[1][1] + v->z * m->m[2][1],
                        v->x * m->m[0][2] + v->y * m->m[1][2] + v->z * m->m[2][2]};
    *out = r;
    return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 r;
    // Indexes x, y, z and w as four consecutive floats, so this depends on the member order and
    // packing of D3DXVECTOR4.
    float* o = &r.x;
    for (int j = 0; j < 4; ++j)
        o[j] = v->x * m->m[0][j] + v->y * m->m[1][j] + v->z * m->m[2][j] + v->w * m->m[3][j];
    *out = r;
    return out;
}
