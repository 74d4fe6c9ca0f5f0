/*
 * Serves the CPU side of Direct3D 9 resources: a lock hands out a pointer into a level's or
 * buffer's own bytes, and the lock and unlock pair works out whether those bytes count as changed.
 * A texture and the surfaces made from it share the same cLevel, so a lock taken through one is
 * seen through the other. Objects carry a public and an internal count, the latter letting
 * surfaces and state blocks keep other objects alive. Queries must be issued before they answer.
 * Where a call checks the result of Log, a failure ends it before the object is changed.
 */
#include "compat/d3d9/D3D9Device.h"
#include "compat/d3d9/ShaderRecord.h"
#include "compat/d3d9/VulkanRenderer.h"

#include <algorithm>

namespace compat::d3d9 {

namespace {

// Gives text such as "surface 256x128 fmt 21 refs 1", with the format as its plain number.
// UnlockLevel puts it into its fault message.
std::string Size(const char* what, uint32_t w, uint32_t h, D3DFORMAT f, uint32_t refs)
{
    return std::string(what) + " " + std::to_string(w) + "x" + std::to_string(h) + " fmt " + std::to_string(f) +
           " refs " + std::to_string(refs);
}

// Shared body of the GetDevice methods. On success the caller owns one more reference to the
// device and must release it. An object without a device stores null in out and fails, so out does
// not keep an old pointer.
HRESULT DeviceOf(cDevice* device, IDirect3DDevice9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = device;
    if (!device)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    return D3D_OK;
}

// Locks part of a level: null rect locks all of it.
HRESULT LockLevel(cLevel& level, D3DFORMAT format, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags)
{
    // A level takes one lock at a time. A second one fails until UnlockLevel runs, even if its
    // rectangle does not overlap the first.
    if (!locked || level.locked)
        return D3DERR_INVALIDCALL;
    // The pointer handed out is writable whatever the flags say, so a read-only lock keeps a copy
    // of the whole level, even for a small rectangle, and UnlockLevel compares against it.
    level.readOnly = (flags & D3DLOCK_READONLY) != 0;
    if (level.readOnly)
        level.readOnlyCopy = level.bytes;
    size_t offset = 0;
    if (rect) {
        // Right and bottom are exclusive, so right may equal the width, while an empty or reversed
        // rectangle is refused.
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(level.width) ||
            rect->bottom > int32_t(level.height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        const FormatShape s = ShapeOf(format);
        // Block formats are addressed by 4x4 blocks, rounding down to the block that holds the
        // corner: left 8, top 4, pitch 256 and 8 bytes a block give 1 * 256 + 2 * 8 = 272. Other
        // formats go by bits: left 3, top 2, pitch 64 and 32 bits give 128 + 96 / 8 = 140.
        if (s.blockBytes)
            offset = size_t(rect->top / 4) * level.pitch + size_t(rect->left / 4) * s.blockBytes;
        else
            offset = size_t(rect->top) * level.pitch + size_t(rect->left) * s.bits / 8;
    }
    level.locked = true;
    locked->Pitch = int32_t(level.pitch);
    locked->pBits = level.bytes.data() + offset;
    return D3D_OK;
}

// Ends a lock taken by LockLevel or LockBox. It fails on a level that is not locked, so an unlock
// without a lock changes nothing.
HRESULT UnlockLevel(cLevel& level, const std::string& what)
{
    if (!level.locked)
        return D3DERR_INVALIDCALL;
    level.locked = false;
    if (level.readOnly && level.bytes != level.readOnlyCopy)
        ReportFault("write through a read-only lock of " + what);
    // An untouched read-only lock leaves cpuNewer as it was. One that was written through is
    // reported above and still counts as a change, so the written bytes are not lost.
    if (!level.readOnly || level.bytes != level.readOnlyCopy)
        level.cpuNewer = true;
    // The copy is as large as the level, so it is dropped as soon as the comparison is done.
    level.readOnly = false;
    level.readOnlyCopy.clear();
    return D3D_OK;
}

void Describe(D3DSURFACE_DESC* desc, D3DFORMAT f, uint32_t usage, D3DPOOL pool, const cLevel& level)
{
    *desc = {};
    desc->Format = f;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->Width = level.width;
    desc->Height = level.height;
}

// A surface that shows one level of a texture and keeps the texture alive.
IDirect3DSurface9* LevelSurface(cObjectBase* container, cDevice* device, cLevel& level, size_t index, D3DFORMAT f,
                                uint32_t usage, D3DPOOL pool)
{
    // The container remembers one surface for each level, so repeated requests return the same
    // object with one more reference. The table grows on demand and holds null where no surface
    // exists.
    if (container->mLevelSurfaces.size() <= index)
        container->mLevelSurfaces.resize(index + 1, nullptr);
    if (cSurface* existing = container->mLevelSurfaces[index]) {
        existing->AddRef();
        return existing;
    }
    auto* s = new cSurface;
    container->mLevelSurfaces[index] = s;
    s->mLevelIndex = index;
    s->mDefaultPool = pool == D3DPOOL_DEFAULT;
    s->mDevice = device;
    // The surface points straight into the container's levels. Those must not be moved or resized
    // while it exists; the internal reference taken below only guards against the container being
    // destroyed.
    s->mLevel = &level;
    s->mContainer = container;
    container->InternalAddRef();
    Describe(&s->mDesc, f, usage, pool, level);
    if (device)
        device->Track(s);
    return s;
}

} // namespace

// The device keeps track of its objects, so a dying one has to take itself off before its memory
// goes.
cObjectBase::~cObjectBase()
{
    if (mDevice)
        mDevice->Forget(this);
}

// Gives back one internal reference. The object is destroyed only when both counts are zero: with
// mInternal 1 and mRefs 1 it lives on, and a further release at zero is ignored.
void cObjectBase::InternalRelease()
{
    if (mInternal == 0)
        return;
    if (--mInternal == 0 && mRefs == 0)
        Destroy();
}

// Surfaces.
cSurface::~cSurface()
{
    // The slot is cleared first because InternalRelease may destroy the container, after which its
    // table can no longer be touched. Clearing it also stops LevelSurface from returning a dead
    // surface.
    if (mContainer) {
        mContainer->mLevelSurfaces[mLevelIndex] = nullptr;
        mContainer->InternalRelease();
    }
}
std::string cSurface::Describe() const { return Size("surface", mDesc.Width, mDesc.Height, mDesc.Format, mRefs); }
HRESULT cSurface::GetDevice(IDirect3DDevice9** device) { return DeviceOf(mDevice, device); }
HRESULT cSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = mDesc;
    return D3D_OK;
}
HRESULT cSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags)
{
    if (HRESULT hr = Log("Surface.LockRect", {Arg(this), flags}); Failed(hr))
        return hr;
    // This has to come before LockLevel, which copies the bytes for a read-only lock. A change to
    // the bytes after that copy would be reported at unlock as a forbidden write.
    if (mDevice)
        mDevice->SyncForCpu(this);
    return LockLevel(*mLevel, mDesc.Format, locked, rect, flags);
}
HRESULT cSurface::UnlockRect()
{
    if (HRESULT hr = Log("Surface.UnlockRect", {Arg(this)}); Failed(hr))
        return hr;
    return UnlockLevel(*mLevel, Describe());
}

// Plain textures.
std::string cTexture::Describe() const
{
    return Size("texture", mLevels[0].width, mLevels[0].height, mFormat, mRefs);
}
HRESULT cTexture::GetDevice(IDirect3DDevice9** device) { return DeviceOf(mDevice, device); }
HRESULT cTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc)
{
    if (level >= mLevels.size() || !desc)
        return D3DERR_INVALIDCALL;
    ::compat::d3d9::Describe(desc, mFormat, mUsage, mPool, mLevels[level]);
    return D3D_OK;
}
HRESULT cTexture::GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface)
{
    if (!surface || level >= mLevels.size())
        return D3DERR_INVALIDCALL;
    *surface = LevelSurface(this, mDevice, mLevels[level], level, mFormat, mUsage, mPool);
    return D3D_OK;
}
HRESULT cTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags)
{
    if (HRESULT hr = Log("Texture.LockRect", {Arg(this), level, flags}); Failed(hr))
        return hr;
    // Render targets and depth textures cannot be locked through the texture itself. The level is
    // checked here because it indexes mLevels below.
    if (level >= mLevels.size() || (mUsage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL;
    if (mDevice)
        mDevice->Download(this, level);
    return LockLevel(mLevels[level], mFormat, locked, rect, flags);
}
HRESULT cTexture::UnlockRect(uint32_t level)
{
    if (HRESULT hr = Log("Texture.UnlockRect", {Arg(this), level}); Failed(hr))
        return hr;
    return level < mLevels.size() ? UnlockLevel(mLevels[level], Describe()) : D3DERR_INVALIDCALL;
}

// Cube textures.
std::string cCubeTexture::Describe() const
{
    return Size("cube texture", mLevels[0].width, mLevels[0].height, mFormat, mRefs);
}
HRESULT cCubeTexture::GetDevice(IDirect3DDevice9** device) { return DeviceOf(mDevice, device); }
HRESULT cCubeTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc)
{
    // The level count is checked rather than the size of mLevels, which holds the levels of all
    // six faces. The description is read from the first face, as the faces of a cube have equal
    // sizes.
    if (level >= mLevelCount || !desc)
        return D3DERR_INVALIDCALL;
    ::compat::d3d9::Describe(desc, mFormat, mUsage, mPool, mLevels[level]);
    return D3D_OK;
}
HRESULT cCubeTexture::GetCubeMapSurface(uint32_t face, uint32_t level, IDirect3DSurface9** surface)
{
    Log("GetCubeMapSurface", {Arg(this), face, level});
    // Levels are stored face by face, so with 3 levels, face 2 and level 1 is entry 2 * 3 + 1 = 7.
    // Both limits are needed: a level past the count would silently land in the next face.
    if (!surface || face > 5 || level >= mLevelCount)
        return D3DERR_INVALIDCALL;
    *surface = LevelSurface(this, mDevice, mLevels[face * mLevelCount + level], face * mLevelCount + level, mFormat, mUsage, mPool);
    return D3D_OK;
}
HRESULT cCubeTexture::LockRect(uint32_t face, uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                               uint32_t flags)
{
    if (HRESULT hr = Log("Cube.LockRect", {Arg(this), face, level, flags}); Failed(hr))
        return hr;
    if (face > 5 || level >= mLevelCount || (mUsage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    if (mDevice)
        mDevice->Download(this, face * mLevelCount + level);
    return LockLevel(mLevels[face * mLevelCount + level], mFormat, locked, rect, flags);
}
HRESULT cCubeTexture::UnlockRect(uint32_t face, uint32_t level)
{
    if (HRESULT hr = Log("Cube.UnlockRect", {Arg(this), face, level}); Failed(hr))
        return hr;
    if (face > 5 || level >= mLevelCount)
        return D3DERR_INVALIDCALL;
    return UnlockLevel(mLevels[face * mLevelCount + level], Describe());
}

// Volume textures.
std::string cVolumeTexture::Describe() const
{
    return Size("volume texture", mLevels[0].width, mLevels[0].height, mFormat, mRefs);
}
HRESULT cVolumeTexture::GetDevice(IDirect3DDevice9** device) { return DeviceOf(mDevice, device); }
HRESULT cVolumeTexture::LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags)
{
    if (HRESULT hr = Log("Volume.LockBox", {Arg(this), level, flags}); Failed(hr))
        return hr;
    // Only whole levels can be locked, so a box is refused. The lock state is tested before
    // Download, which keeps a second lock from refreshing bytes the first holder is still using.
    if (level >= mLevels.size() || !locked || box || mLevels[level].locked)
        return D3DERR_INVALIDCALL;
    if (mDevice)
        mDevice->Download(this, level);
    cLevel& l = mLevels[level];
    // Sets the same state as LockLevel, so UnlockLevel can end this lock too. The steps are
    // repeated here because a box also needs the distance between slices.
    l.locked = true;
    l.readOnly = (flags & D3DLOCK_READONLY) != 0;
    if (l.readOnly)
        l.readOnlyCopy = l.bytes;
    locked->RowPitch = int32_t(l.pitch);
    locked->SlicePitch = int32_t(l.slice);
    locked->pBits = l.bytes.data();
    return D3D_OK;
}
HRESULT cVolumeTexture::UnlockBox(uint32_t level)
{
    if (HRESULT hr = Log("Volume.UnlockBox", {Arg(this), level}); Failed(hr))
        return hr;
    return level < mLevels.size() ? UnlockLevel(mLevels[level], Describe()) : D3DERR_INVALIDCALL;
}

// Buffers.
namespace {
// Locks part of a vertex or index buffer. Unlike levels, buffers may be locked several times at
// once; mLocks counts the locks, and each needs its own UnlockBytes.
template <class B>
HRESULT LockBytes(B* b, uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    const uint64_t total = b->mBytes.size();
    // Zero for both offset and size asks for the whole buffer.
    if (size == 0 && offset == 0)
        size = uint32_t(total);
    // The sum is taken in 64 bits. In 32 bits, offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10
    // and pass the test.
    if (uint64_t(offset) + size > total)
        return D3DERR_INVALIDCALL;
    // Bytes written while only read-only locks are held are reported at the last unlock.
    if (!(flags & D3DLOCK_READONLY)) {
        // A writable lock ends the watch for forbidden writes, since a difference from the copy
        // may now be legitimate.
        b->mReadOnly = false;
        b->mReadOnlyCopy.clear();
        // The range is marked at lock time because later writes through the raw pointer cannot be
        // seen. Discard counts only for buffers created with dynamic usage.
        b->mDirty.Mark(offset, size, (flags & D3DLOCK_NOOVERWRITE) != 0,
                       (flags & D3DLOCK_DISCARD) && (b->mDesc.Usage & D3DUSAGE_DYNAMIC));
    } else if (b->mLocks == 0) {
        // Only the first of several nested locks takes the copy. A read-only lock inside a
        // writable one must not start a comparison.
        b->mReadOnly = true;
        b->mReadOnlyCopy = b->mBytes;
    }
    ++b->mLocks;
    *data = b->mBytes.data() + offset;
    return D3D_OK;
}

template <class B>
HRESULT UnlockBytes(B* b)
{
    if (b->mLocks == 0)
        return D3DERR_INVALIDCALL;
    // The comparison waits for the last unlock, since an earlier holder may still have a pointer
    // to the bytes.
    if (--b->mLocks == 0 && b->mReadOnly) {
        if (b->mBytes != b->mReadOnlyCopy) {
            ReportFault("write through a read-only lock of " + b->Describe());
            // The comparison does not say where the write fell, so the whole buffer is marked.
            b->mDirty.All();
        }
        b->mReadOnly = false;
        b->mReadOnlyCopy.clear();
    }
    return D3D_OK;
}
} // namespace

std::string cVertexBuffer::Describe() const { return "vertex buffer " + std::to_string(mDesc.Size) + " bytes"; }
HRESULT cVertexBuffer::GetDevice(IDirect3DDevice9** device) { return DeviceOf(mDevice, device); }
HRESULT cVertexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    if (HRESULT hr = Log("VB.Lock", {Arg(this), offset, size, flags}); Failed(hr))
        return hr;
    return LockBytes(this, offset, size, data, flags);
}
HRESULT cVertexBuffer::Unlock()
{
    if (HRESULT hr = Log("VB.Unlock", {Arg(this)}); Failed(hr))
        return hr;
    return UnlockBytes(this);
}
HRESULT cVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = mDesc;
    return D3D_OK;
}

std::string cIndexBuffer::Describe() const { return "index buffer " + std::to_string(mDesc.Size) + " bytes"; }
HRESULT cIndexBuffer::GetDevice(IDirect3DDevice9** device) { return DeviceOf(mDevice, device); }
HRESULT cIndexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    if (HRESULT hr = Log("IB.Lock", {Arg(this), offset, size, flags}); Failed(hr))
        return hr;
    return LockBytes(this, offset, size, data, flags);
}
HRESULT cIndexBuffer::Unlock()
{
    if (HRESULT hr = Log("IB.Unlock", {Arg(this)}); Failed(hr))
        return hr;
    return UnlockBytes(this);
}
HRESULT cIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = mDesc;
    return D3D_OK;
}

// Declarations and shaders.
std::string cVertexDeclaration::Describe() const
{
    // The stored list includes the closing element, which is not counted here. The list must
    // therefore never be empty, or the subtraction would wrap.
    return "vertex declaration of " + std::to_string(mElements.size() - 1) + " elements";
}
// Count is only written, not read as a capacity. A caller passes null elements first to learn the
// number, closing element included, and then supplies an array of at least that length.
HRESULT cVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count)
{
    if (!count)
        return D3DERR_INVALIDCALL;
    if (elements)
        std::copy(mElements.begin(), mElements.end(), elements);
    *count = uint32_t(mElements.size());
    return D3D_OK;
}

namespace {
// Copies shader tokens out, with sizes in bytes: 3 tokens need 12. Null data only asks for the
// size, and a buffer that is too small fails with its size left unchanged.
HRESULT CopyFunction(const std::vector<uint32_t>& tokens, void* data, uint32_t* size)
{
    if (!size)
        return D3DERR_INVALIDCALL;
    const uint32_t bytes = uint32_t(tokens.size() * 4);
    if (data) {
        if (*size < bytes)
            return D3DERR_INVALIDCALL;
        std::memcpy(data, tokens.data(), bytes);
    }
    *size = bytes;
    return D3D_OK;
}
} // namespace

HRESULT cVertexShader::GetFunction(void* data, uint32_t* size) { return CopyFunction(mTokens, data, size); }
HRESULT cPixelShader::GetFunction(void* data, uint32_t* size) { return CopyFunction(mTokens, data, size); }

// Queries.
cQuery::~cQuery()
{
    if (mType == D3DQUERYTYPE_OCCLUSION && mDevice && mDevice->mVulkan)
        mDevice->mVulkan->ForgetOcclusion(mOcclusion);
}

HRESULT cStateBlock::GetDevice(IDirect3DDevice9** device) { return DeviceOf(mDevice, device); }

// Overwrites the stored states with the device's present ones; the block keeps covering whatever
// mStates describes.
HRESULT cStateBlock::Capture()
{
    if (HRESULT hr = Log("StateBlock.Capture", {Arg(this)}); Failed(hr))
        return hr;
    if (!mDevice)
        return D3DERR_INVALIDCALL;
    mDevice->RecordStates(*mStates);
    return D3D_OK;
}

HRESULT cStateBlock::Apply()
{
    if (HRESULT hr = Log("StateBlock.Apply", {Arg(this)}); Failed(hr))
        return hr;
    if (!mDevice)
        return D3DERR_INVALIDCALL;
    mDevice->ApplyStates(*mStates);
    return D3D_OK;
}

// Gives back the internal references held on the recorded objects. A new kind of object added to
// the recorded states must be dropped here as well, or it would never be freed.
cStateBlock::~cStateBlock()
{
    const auto drop = [](IUnknown9* object) {
        if (cObjectBase* base = Base(object))
            base->InternalRelease();
    };
    for (IDirect3DBaseTexture9* texture : mStates->textures)
        drop(texture);
    for (const StreamMirror& stream : mStates->streams)
        drop(stream.buffer);
    drop(mStates->indices);
    drop(mStates->declaration);
    drop(mStates->vertexShader);
    drop(mStates->pixelShader);
}

HRESULT cQuery::GetDevice(IDirect3DDevice9** device) { return DeviceOf(mDevice, device); }

// Starts or ends a query. With a renderer, an occlusion query needs begin and then end, while an
// event query accepts only end and notes how much work had been issued by then.
HRESULT cQuery::Issue(uint32_t flags)
{
    if (HRESULT hr = Log("Query.Issue", {flags}); Failed(hr))
        return hr;
    if (mType == D3DQUERYTYPE_OCCLUSION && mDevice && mDevice->mVulkan) {
        if (flags == D3DISSUE_BEGIN) {
            mDevice->mVulkan->BeginOcclusion(mOcclusion);
            mBegun = true;
            // Beginning again withdraws the earlier answer, so GetData fails until the matching
            // end.
            mIssued = false;
            return D3D_OK;
        }
        if (flags != D3DISSUE_END || !mBegun)
            return D3DERR_INVALIDCALL;
        mDevice->mVulkan->EndOcclusion(mOcclusion);
        mBegun = false;
    } else if (flags != D3DISSUE_END) // an event has no beginning
        return D3DERR_INVALIDCALL;
    else if (mDevice && mDevice->mVulkan)
        mMark = mDevice->mVulkan->WorkMark();
    mIssued = true;
    // Sets how many times GetData reports the answer as pending. With 2, the first two calls
    // return S_FALSE and the third answers.
    mPending = GetConfig().queryPendingPolls;
    return D3D_OK;
}

HRESULT cQuery::GetData(void* data, uint32_t size, uint32_t flags)
{
    if (HRESULT hr = Log("Query.GetData", {Arg(data), size, flags}); Failed(hr))
        return hr;
    // Size 0 is a plain poll that needs no buffer. Otherwise there must be a buffer with room for
    // the 32-bit answer.
    if (!mIssued || !mDevice || (size != 0 && size < sizeof(BOOL)) || (size != 0 && !data))
        return D3DERR_INVALIDCALL;
    if (mDevice->mLost)
        return D3DERR_DEVICELOST;
    if (mPending > 0) {
        --mPending;
        return S_FALSE;
    }
    uint32_t answer = 1; // an event: reached
    if (mDevice->mVulkan) {
        // The work issued before the query's end is done before it answers.
        if (mType == D3DQUERYTYPE_OCCLUSION) {
            uint64_t samples = 0;
            if (!mDevice->mVulkan->OcclusionResult(mOcclusion, samples))
                return D3DERR_INVALIDCALL;
            // A count above 32 bits is held at the maximum. Plain truncation would turn
            // 0x100000000 samples into 0, which reads as fully hidden.
            answer = uint32_t(std::min<uint64_t>(samples, 0xFFFFFFFFu));
        } else
            mDevice->mVulkan->FinishUpTo(mMark); // not what was recorded after its end
    }
    if (size != 0)
        std::memcpy(data, &answer, sizeof answer);
    return S_OK;
}

// Copies a shader of unknown length, finding its end from the contents. Null, an unreadable record
// and a stream without an end token all give an empty vector, which the caller has to treat as
// failure.
std::vector<uint32_t> CopyShaderTokens(const uint32_t* function)
{
    std::vector<uint32_t> out;
    if (!function)
        return out;
    // Records produced by CompileHlsl carry their own length and may contain the end token's value
    // as ordinary data, so they must be recognised before the token scan.
    if (LooksLikeShaderRecord(function)) {
        ShaderRecord record;
        size_t length = 0;
        if (ReadShaderRecord(function, kShaderRecordMaxWords + 0x10000, record, &length))
            out.assign(function, function + length);
        return out;
    }
    for (uint32_t i = 0; i < 0x10000; ++i) {
        // The end token is copied too. The limit of 0x10000 words stops the scan on data that
        // never ends.
        out.push_back(function[i]);
        if (function[i] == 0x0000FFFF)
            return out;
    }
    out.clear();
    return out;
}

} // namespace compat::d3d9
