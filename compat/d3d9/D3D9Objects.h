#pragma once
// Internal: the objects behind the headless Direct3D 9 interfaces.

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace compat::d3d9 {

class cDevice;

// Reference counting shared by every object: external references (AddRef/Release) and
// internal ones (bindings on the device, surfaces of a texture level). The object goes
// when both reach zero.
class cObjectBase
{
public:
    virtual ~cObjectBase();
    virtual std::string Describe() const = 0;
    void InternalAddRef() { ++mInternal; }
    void InternalRelease();
    void Destroy() { delete this; }

    uint32_t mRefs = 1;
    uint32_t mInternal = 0;
    cDevice* mDevice = nullptr;
    bool mDefaultPool = false;
    bool mImplicit = false; // the back buffer or the automatic depth surface
    uint64_t mVideoBytes = 0; // what the object counts against the device's video memory
    // Surfaces handed out for levels of this texture, by level index (one object each).
    std::vector<class cSurface*> mLevelSurfaces;
};

template <class I>
class tObject : public I, public cObjectBase
{
public:
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        if (mRefs == 0)
            return 0;
        const uint32_t r = --mRefs;
        if (r == 0 && mInternal == 0)
            Destroy();
        return r;
    }
};

cObjectBase* Base(IUnknown9* object);

// Call logging and scripted failures, shared by all objects.
HRESULT Log(const char* name, std::initializer_list<uint64_t> args);
std::vector<std::string>& MutableLeakReport();
// Records what the runtime's debug layer would report (see Faults in D3D9Control.h).
void ReportFault(const std::string& fault);

struct FormatShape
{
    uint32_t bits = 0;       // bits per pixel, 0 unknown
    uint32_t blockBytes = 0; // bytes per 4x4 block for block formats, else 0
};
FormatShape ShapeOf(D3DFORMAT format);

// One level of one face: real memory with the configured padded pitch.
struct cLevel
{
    uint32_t width = 1, height = 1, depth = 1;
    uint32_t pitch = 0, rows = 0, slice = 0;
    std::vector<uint8_t> bytes;
    bool locked = false;
    std::vector<uint8_t> readOnlyCopy; // the bytes when a read-only lock was taken
    bool readOnly = false;
    // Which copy is newer on a drawing back end: these bytes (written by the CPU, to be
    // uploaded before a draw reads them) or the device's (drawn into, to be read back first).
    bool cpuNewer = true;
    bool gpuNewer = false;
    void Make(D3DFORMAT format, uint32_t w, uint32_t h, uint32_t d);
};

class cSurface : public tObject<IDirect3DSurface9>
{
public:
    std::string Describe() const override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override;
    HRESULT UnlockRect() override;
    ~cSurface() override;

    D3DSURFACE_DESC mDesc{};
    cLevel mOwn;                      // own memory
    cLevel* mLevel = nullptr;         // the memory used (own, or a texture level)
    cObjectBase* mContainer = nullptr; // texture holding the level (internal reference)
    size_t mLevelIndex = 0;
    float mDepth = 0.0f;
    uint32_t mStencil = 0;
    bool mDepthCleared = false;
};

// SetLOD of a texture of the pool with levelCount levels, on its stored level of detail.
inline uint32_t SetTextureLod(uint32_t& stored, uint32_t lod, D3DPOOL pool, uint32_t levelCount)
{
    if (pool != D3DPOOL_MANAGED)
        return 0;
    const uint32_t previous = stored;
    stored = levelCount ? (lod < levelCount ? lod : levelCount - 1) : 0;
    return previous;
}

class cTexture : public tObject<IDirect3DTexture9>
{
public:
    std::string Describe() const override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    uint32_t GetLevelCount() override { return uint32_t(mLevels.size()); }
    uint32_t SetLOD(uint32_t lod) override { return SetTextureLod(mLod, lod, mPool, GetLevelCount()); }
    uint32_t GetLOD() override { return mLod; }
    HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override;
    HRESULT UnlockRect(uint32_t level) override;

    uint32_t mLod = 0;
    D3DFORMAT mFormat = 0;
    uint32_t mUsage = 0;
    D3DPOOL mPool = D3DPOOL_MANAGED;
    std::vector<cLevel> mLevels;
};

class cCubeTexture : public tObject<IDirect3DCubeTexture9>
{
public:
    std::string Describe() const override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    uint32_t GetLevelCount() override { return mLevelCount; }
    uint32_t SetLOD(uint32_t lod) override { return SetTextureLod(mLod, lod, mPool, GetLevelCount()); }
    uint32_t GetLOD() override { return mLod; }
    HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(uint32_t face, uint32_t level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(uint32_t face, uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                     uint32_t flags) override;
    HRESULT UnlockRect(uint32_t face, uint32_t level) override;

    uint32_t mLod = 0;
    D3DFORMAT mFormat = 0;
    uint32_t mUsage = 0;
    D3DPOOL mPool = D3DPOOL_MANAGED;
    uint32_t mLevelCount = 0;
    std::vector<cLevel> mLevels; // face * levelCount + level
};

class cVolumeTexture : public tObject<IDirect3DVolumeTexture9>
{
public:
    std::string Describe() const override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    uint32_t GetLevelCount() override { return uint32_t(mLevels.size()); }
    uint32_t SetLOD(uint32_t lod) override { return SetTextureLod(mLod, lod, mPool, GetLevelCount()); }
    uint32_t GetLOD() override { return mLod; }
    HRESULT LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) override;
    HRESULT UnlockBox(uint32_t level) override;

    uint32_t mLod = 0;
    D3DFORMAT mFormat = 0;
    uint32_t mUsage = 0;
    D3DPOOL mPool = D3DPOOL_MANAGED;
    std::vector<cLevel> mLevels;
};

// What a drawing back end has still to copy of a buffer's bytes: the range written since it
// last did, and whether every lock since said D3DLOCK_NOOVERWRITE (the bytes draws already
// issued read are left alone, so they need not be kept apart).
struct DirtyRange
{
    bool dirty = true;
    uint64_t lo = 0, hi = ~0ull;
    bool noOverwrite = false;
    // A discarding lock of a dynamic buffer came since the device last had the bytes: what lies
    // outside the range written since is undefined, and a fresh copy on the device needs only it.
    bool discarded = false;

    void Mark(uint64_t offset, uint64_t size, bool noOverwriteLock, bool discardLock = false)
    {
        if (discardLock) {
            dirty = discarded = true;
            lo = offset;
            hi = offset + size;
            noOverwrite = false;
            return;
        }
        if (!dirty) {
            dirty = true;
            lo = offset;
            hi = offset + size;
            noOverwrite = noOverwriteLock;
            return;
        }
        lo = lo < offset ? lo : offset;
        hi = hi > offset + size ? hi : offset + size;
        noOverwrite = noOverwrite && noOverwriteLock;
    }
    void All() { *this = DirtyRange{}; }
    void Clear() { dirty = discarded = false; }
};

class cVertexBuffer : public tObject<IDirect3DVertexBuffer9>
{
public:
    std::string Describe() const override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    D3DVERTEXBUFFER_DESC mDesc{};
    std::vector<uint8_t> mBytes;
    uint32_t mLocks = 0;
    std::vector<uint8_t> mReadOnlyCopy; // the bytes while only read-only locks are held
    bool mReadOnly = false;
    DirtyRange mDirty;
};

class cIndexBuffer : public tObject<IDirect3DIndexBuffer9>
{
public:
    std::string Describe() const override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    D3DINDEXBUFFER_DESC mDesc{};
    std::vector<uint8_t> mBytes;
    uint32_t mLocks = 0;
    std::vector<uint8_t> mReadOnlyCopy; // the bytes while only read-only locks are held
    bool mReadOnly = false;
    DirtyRange mDirty;
};

class cVertexDeclaration : public tObject<IDirect3DVertexDeclaration9>
{
public:
    std::string Describe() const override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) override;
    std::vector<D3DVERTEXELEMENT9> mElements; // with the end marker
};

class cVertexShader : public tObject<IDirect3DVertexShader9>
{
public:
    std::string Describe() const override { return "vertex shader"; }
    HRESULT GetFunction(void* data, uint32_t* size) override;
    std::vector<uint32_t> mTokens;
};

class cPixelShader : public tObject<IDirect3DPixelShader9>
{
public:
    std::string Describe() const override { return "pixel shader"; }
    HRESULT GetFunction(void* data, uint32_t* size) override;
    std::vector<uint32_t> mTokens;
};

// An event query: Issue(D3DISSUE_END) arms it with the configured number of pending polls
// (Config::queryPendingPolls); GetData answers S_FALSE that often, then S_OK (on the Vulkan
// back end once the device has done the work issued before it). An occlusion query (Vulkan
// only) counts the samples of the draws between its begin and end.
class cQuery : public tObject<IDirect3DQuery9>
{
public:
    std::string Describe() const override
    {
        return std::string(mType == D3DQUERYTYPE_OCCLUSION ? "occlusion" : "event") + " query refs " +
               std::to_string(mRefs);
    }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DQUERYTYPE GetType() override { return mType; }
    uint32_t GetDataSize() override { return sizeof(uint32_t); }
    HRESULT Issue(uint32_t flags) override;
    HRESULT GetData(void* data, uint32_t size, uint32_t flags) override;
    ~cQuery() override;

    D3DQUERYTYPE mType = D3DQUERYTYPE_EVENT;
    bool mIssued = false;
    bool mBegun = false;   // an occlusion query between its begin and end
    uint32_t mPending = 0; // S_FALSE answers still to give
    uint32_t mOcclusion = 0; // the renderer's count for an occlusion query
    uint64_t mMark = 0;      // an event query's end among the renderer's work
};

// What a state block records of the mirror.
using RecordedStates = MirrorStates;

// A state block: the states it recorded, holding internal references on the bound objects.
class cStateBlock : public tObject<IDirect3DStateBlock9>
{
public:
    std::string Describe() const override { return "state block refs " + std::to_string(mRefs); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT Capture() override;
    HRESULT Apply() override;
    ~cStateBlock() override;

    std::unique_ptr<RecordedStates> mStates = std::make_unique<RecordedStates>();
};

// Shader byte code: a shader record (its words, when well-formed), else tokens up to and
// including the end token 0x0000FFFF (at most 64K). Empty when neither.
std::vector<uint32_t> CopyShaderTokens(const uint32_t* function);

} // namespace compat::d3d9
