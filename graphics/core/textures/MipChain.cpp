/*
 * Builds square mip chains from a level 0 image, optionally bleeding colour from smaller levels
 * into transparent texels, and writes chains to a stream, a database record or a texture.
 * StartChain allocates all levels up front, and ChainWork then fills them in small steps, each
 * level depending on the one before it. Writing, saving and texture creation all pass through
 * IsValidChain first. Chains and levels are reference counted, and each work object holds its own
 * reference to the chain until it is destroyed.
 */
#include "graphics/core/textures/MipChain.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/IDatabase.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/SteppedImageWork.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <algorithm>
#include <cstring>

namespace OV::Graphics {

cMipChain* cMipChain::Create()
{
    auto* chain = new cMipChain;
    chain->AddRef();
    return chain;
}

// The chain takes its own reference, so the caller still has to release the one it holds.
void cMipChain::Add(cImageLevel* level)
{
    level->AddRef();
    mLevels.push_back(level);
}

cMipChain::~cMipChain()
{
    for (cImageLevel* level : mLevels)
        level->Release();
}

namespace {

// Averages four packed bytes at once, rounding up. Per byte, x | y less half of x ^ y is the
// rounded mean: for 1 and 2 that is 3 - 1 = 2. The mask clears the bit that the shift carries in
// from the neighbouring byte.
uint32_t Average(uint32_t x, uint32_t y)
{
    return (x | y) - (((x ^ y) >> 1) & 0x7F7F7F7Fu);
}

uint32_t Word(const uint8_t* p)
{
    // Copied bytewise, so the pointer needs no 4-byte alignment.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// c plus c x (255 - alpha) / 255 rounded, saturated at 255.
uint8_t Composite(uint8_t base, uint8_t colour, uint8_t alpha)
{
    // Divides by 255 with shifts. Base 100, colour 200, alpha 128: 200 x 127 + 128 = 25528, plus
    // 99 is 25627, shifted down to 100, so the result is 200. Alpha 255 adds nothing.
    const int32_t product = colour * (255 - alpha) + 128;
    const int32_t add = (product + (product >> 8)) >> 8;
    return uint8_t(std::min(255, base + add));
}

bool IsPowerOfTwo(int32_t v)
{
    // The test above zero is needed because 0 & -1 is also 0 and would pass.
    return v > 0 && (v & (v - 1)) == 0;
}

} // namespace

bool DownsampleLevel(const cImageLevel* source, cImageLevel* destination)
{
    if (!source || !destination || source->mKind != destination->mKind ||
        (source->mKind != kImageA8 && source->mKind != kImageARGB))
        return false;
    const int32_t sw = source->mWidth, sh = source->mHeight;
    const int32_t dw = destination->mWidth, dh = destination->mHeight;
    // Each side must halve exactly unless it is already 1. A source 5 wide is refused, since 5 / 2
    // = 2 and 2 x 2 is not 5.
    if (dw != std::max(1, sw / 2) || dh != std::max(1, sh / 2) || (sw > 1 && sw != dw * 2) ||
        (sh > 1 && sh != dh * 2))
        return false;
    const uint8_t* s = source->mPixels.data();
    uint8_t* d = destination->mPixels.data();
    const int32_t bpp = source->mKind == kImageA8 ? 1 : 4;
    for (int32_t y = 0; y < dh; ++y)
        for (int32_t x = 0; x < dw; ++x)
        {
            // A side of 1 has no second row or column, so both samples use index 0 and stay inside
            // the image.
            const int32_t sy0 = sh > 1 ? y * 2 : 0, sy1 = sh > 1 ? y * 2 + 1 : 0;
            const int32_t sx0 = sw > 1 ? x * 2 : 0, sx1 = sw > 1 ? x * 2 + 1 : 0;
            const uint8_t* a = s + (size_t(sy0) * sw + sx0) * bpp;
            const uint8_t* b = s + (size_t(sy0) * sw + sx1) * bpp;
            const uint8_t* c = s + (size_t(sy1) * sw + sx0) * bpp;
            const uint8_t* e = s + (size_t(sy1) * sw + sx1) * bpp;
            uint8_t* out = d + (size_t(y) * dw + x) * bpp;
            if (bpp == 1)
            {
                // One texel wide, a and b are the same texel, so only the two rows are averaged. A
                // height of 1 needs no case of its own: the samples pair up and the four-way sum
                // gives the same rounding.
                if (sw == 1)
                    *out = uint8_t((*a + *c + 1) >> 1);
                else
                    *out = uint8_t((*a + *b + *c + *e + 2) >> 2);
            }
            else
            {
                // Rounds up at both stages, so the result can exceed the single-channel formula:
                // bytes 0, 0, 0, 1 give 1 here but (1 + 2) >> 2 = 0 there.
                const uint32_t v = sw == 1 ? Average(Word(a), Word(c))
                                           : Average(Average(Word(a), Word(b)), Average(Word(c), Word(e)));
                std::memcpy(out, &v, 4);
            }
        }
    return true;
}

// Adds the colour of the covering smaller texel to each larger one, weighted by how transparent
// the larger texel is. Alpha is read but not changed, so opaque texels keep their colour.
void BleedLevel(const cImageLevel* small, cImageLevel* large)
{
    if (!small || !large || small->mKind != kImageARGB || large->mKind != kImageARGB)
        return;
    const int32_t lw = large->mWidth, lh = large->mHeight;
    for (int32_t y = 0; y < lh; ++y)
        for (int32_t x = 0; x < lw; ++x)
        {
            const int32_t sx = std::min(x / 2, small->mWidth - 1), sy = std::min(y / 2, small->mHeight - 1);
            const uint8_t* s = small->mPixels.data() + (size_t(sy) * small->mWidth + sx) * 4;
            uint8_t* l = large->mPixels.data() + (size_t(y) * lw + x) * 4;
            for (int k = 0; k < 3; ++k)
                l[k] = Composite(l[k], s[k], l[3]);
        }
}

namespace {

struct ChainWork final : cSteppedImageWork
{
    using cSteppedImageWork::cSteppedImageWork;

    cMipChain* mChain = nullptr;
    bool mBleed = false;
    size_t mStep = 1; // 1..n-1 downsample; then the bleed steps
    bool mOk = true;

    // Releases the reference that StartChain handed over from cMipChain::Create, so mChain must be
    // set before the work is destroyed.
    ~ChainWork() override { mChain->Release(); }

    // The single texel of the smallest level over itself.
    static void SelfComposite(cImageLevel* level)
    {
        uint8_t* p = level->mPixels.data();
        for (int k = 0; k < 3; ++k)
            p[k] = Composite(p[k], p[k], p[3]);
    }

    // One step; true when the last is done.
    bool Step() override
    {
        std::vector<cImageLevel*>& levels = mChain->mLevels;
        const size_t n = levels.size();
        // A lone level has nothing to downsample; the work ends after its optional composite.
        if (n == 1)
        {
            if (mBleed)
                SelfComposite(levels[0]);
            return true;
        }
        if (mStep < n)
        {
            // The call stands left of &&, so later levels are still processed after a failure,
            // while mOk stays false once it has been cleared.
            mOk = DownsampleLevel(levels[mStep - 1], levels[mStep]) && mOk;
            ++mStep;
            // The smallest level has no smaller one to draw from, so it is composited over itself,
            // once, before the first bleed step reads it.
            if (mStep == n && mBleed)
                SelfComposite(levels[n - 1]);
            return mStep == n && !mBleed;
        }
        // Bleed steps: level i into level i - 1, from the last level down to 1.
        const size_t i = n - 1 - (mStep - n);
        // With four levels, steps 4, 5 and 6 give i = 3, 2 and 1. Going from small to large lets
        // each level pass on colour it has just received.
        BleedLevel(levels[i], levels[i - 1]);
        ++mStep;
        return i == 1;
    }

    bool Succeeded() const override { return mOk; }
    Zo::COM::IRefCount* Result() const override { return mChain; }
};

bool StartChain(cImageLevel* level0, cMipChain** out, uint32_t messageId, Zo::Messaging::IMessageRC* data,
                bool bleed)
{
    if (out)
        *out = nullptr;
    // Bleeding needs an alpha byte, so the 8-bit kind is accepted only without it.
    if (!out || !level0 || level0->mWidth != level0->mHeight || !IsPowerOfTwo(level0->mWidth) ||
        !(level0->mKind == kImageARGB || (level0->mKind == kImageA8 && !bleed)))
        return false;
    cMipChain* chain = cMipChain::Create();
    chain->Add(level0);
    // A level 0 of size 8 gains levels of 4, 2 and 1; size 1 gains none.
    for (int32_t size = level0->mWidth / 2; size >= 1; size /= 2)
    {
        cImageLevel* level = cImageLevel::Create(size, size, level0->mKind);
        chain->Add(level);
        // Add took a reference, so the one from Create is dropped and the chain remains the owner.
        level->Release();
    }
    auto* work = new ChainWork(messageId, data);
    work->mChain = chain;
    work->mBleed = bleed;
    *out = chain;
    // The caller's reference, taken before Run because the work's own may be gone once Run
    // returns.
    chain->AddRef();
    // Here whether every level was made; as a job, false when it could not be queued.
    const bool ok = cSteppedImageWork::Run(work, "mip chain");
    // Only a failed call with a message id takes the chain back. A failed call without one still
    // leaves the chain, and a reference to release, with the caller.
    if (!ok && messageId)
    {
        chain->Release();
        *out = nullptr;
    }
    return ok;
}

} // namespace

bool BuildMipChain(cImageLevel* level0, cMipChain** chain, uint32_t messageId, Zo::Messaging::IMessageRC* data)
{
    return StartChain(level0, chain, messageId, data, false);
}

bool BuildMipChainWithBleeding(cImageLevel* level0, cMipChain** chain, uint32_t messageId,
                               Zo::Messaging::IMessageRC* data)
{
    return StartChain(level0, chain, messageId, data, true);
}

uint32_t TextureFormatOfKind(int32_t kind)
{
    // Packs the letters with the first in the lowest byte: DXT1 becomes 0x31545844.
    auto fourCC = [](char last) { return uint32_t('D') | uint32_t('X') << 8 | uint32_t('T') << 16 | uint32_t(last) << 24; };
    switch (kind)
    {
    case kImageA8: return 28;
    case kImageARGB: return 21;
    case kImageDXT1: return fourCC('1');
    case kImageDXT3: return fourCC('3');
    case kImageDXT5: return fourCC('5');
    // IsValidChain relies on this 0 to refuse kinds that have no format.
    default: return 0;
    }
}

namespace {

bool IsValidChain(const cMipChain* chain)
{
    if (!chain || chain->mLevels.empty())
        return false;
    const cImageLevel* first = chain->mLevels[0];
    // A lone level may have any square size (a capture the chain could not start from); the
    // levels of a longer chain halve down from a power of two.
    if (!first || first->mWidth != first->mHeight || first->mWidth < 1 ||
        (chain->mLevels.size() > 1 && !IsPowerOfTwo(first->mWidth)) || !TextureFormatOfKind(first->mKind))
        return false;
    // Pixel sizes must match exactly, since WriteMipChain stores them as counts and SetPixels is
    // given no length.
    for (size_t i = 0; i < chain->mLevels.size(); ++i)
    {
        const cImageLevel* level = chain->mLevels[i];
        if (!level || level->mKind != first->mKind ||
            level->mPixels.size() != cImageLevel::ByteSize(level->mWidth, level->mHeight, level->mKind))
            return false;
        if (i > 0)
        {
            // The width test stops a chain from going on past 1 x 1, which the clamp to 1 would
            // otherwise let repeat without end. A chain may stop before reaching 1.
            const cImageLevel* previous = chain->mLevels[i - 1];
            if (level->mWidth != std::max(1, previous->mWidth / 2) || level->mHeight != std::max(1, previous->mHeight / 2) ||
                previous->mWidth == 1)
                return false;
        }
    }
    return true;
}

void PutWord(uint8_t* p, uint32_t v)
{
    // Stores the low byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

bool WriteMipChain(const cMipChain* chain, Zo::IO::IStream* stream)
{
    if (!stream || !IsValidChain(chain))
        return false;
    const cImageLevel* first = chain->mLevels[0];
    uint8_t header[24];
    PutWord(header, 1);
    PutWord(header + 4, uint32_t(first->mWidth));
    PutWord(header + 8, uint32_t(first->mHeight));
    PutWord(header + 12, uint32_t(chain->mLevels.size()));
    PutWord(header + 16, 8);
    PutWord(header + 20, TextureFormatOfKind(first->mKind));
    bool ok = stream->Write(header, sizeof header);
    for (const cImageLevel* level : chain->mLevels)
    {
        uint8_t count[4];
        PutWord(count, uint32_t(level->mPixels.size()));
        // Every level is preceded by its byte count. Once a write fails, ok short-circuits the
        // remaining ones.
        ok = ok && stream->Write(count, 4) && stream->Write(level->mPixels.data(), uint32_t(level->mPixels.size()));
    }
    return ok;
}

namespace {

// Carries one save, direct or as a job. It starts with one reference, and its destructor releases
// the chain and database without a null test, so both must be set before the last release.
struct SaveWork final : Zo::tCounted<Zo::COM::IRefCount>
{
    SaveWork() : tCounted(1) {}

    cMipChain* mChain = nullptr;
    Zo::ResourceKey mKey{};
    IDatabase* mDatabase = nullptr;

    ~SaveWork() override
    {
        mChain->Release();
        mDatabase->Release();
    }

    bool Write()
    {
        IDatabaseRecord* record = nullptr;
        bool ok = mDatabase->OpenRecord(mKey, &record, Zo::IO::kAccessFlagReadWrite, 2, true, nullptr) && record;
        if (ok)
        {
            Zo::IO::IStream* stream = record->GetStream();
            ok = stream && WriteMipChain(mChain, stream);
            if (stream)
                stream->Flush();
            // Close stands first so that the record is closed even when the write failed; either
            // failure makes the save fail.
            ok = record->Close() && ok;
        }
        // Tested apart from ok, so a record handed out by a failed open is released too.
        if (record)
            record->Release();
        return ok;
    }
};

bool SaveJobMain(cJob*, void* data)
{
    return static_cast<SaveWork*>(data)->Write();
}

} // namespace

bool SaveMipChain(cMipChain* chain, const Zo::ResourceKey& key, IDatabase* database, bool asynchronous)
{
    // Checked before any work is made, so a bad chain is reported to the caller at once even for
    // an asynchronous save.
    if (!database || !IsValidChain(chain))
        return false;
    auto* work = new SaveWork;
    work->mChain = chain;
    chain->AddRef();
    work->mKey = key;
    work->mDatabase = database;
    database->AddRef();
    IJobManager* jobs = asynchronous ? GetJobManager() : nullptr;
    cJob* job = nullptr;
    if (!asynchronous || !jobs || !jobs->CreateJob(&job) || !job)
    {
        // A synchronous save writes here. An asynchronous one that got no job returns false
        // without writing.
        const bool ok = !asynchronous && work->Write();
        work->Release();
        return ok;
    }
    job->mFunction = &SaveJobMain;
    job->mUserData = work;
    job->mAttachment = work;
    job->mName = "mip chain save";
    job->mClassMask = kJobClassWorker;
    Resource::ChainSaveJob(job); // saves reach the database in the order they were started
    job->Submit();
    job->Release();
    work->Release();
    // Means the save was submitted, not that it succeeded; the write's result is returned by
    // SaveJobMain.
    return true;
}

cTexture* CreateTextureFromChain(cTextureManager* manager, const cMipChain* chain, uint32_t instance, uint32_t group)
{
    // An 8-bit chain can be written to a stream but is refused as a texture.
    if (!manager || !IsValidChain(chain) || chain->mLevels[0]->mKind == kImageA8)
        return nullptr;
    const cImageLevel* first = chain->mLevels[0];
    cTexture* texture = manager->CreateTexture(instance, group, uint32_t(first->mWidth), uint32_t(first->mHeight),
                                               uint32_t(chain->mLevels.size()), 8, TextureFormatOfKind(first->mKind), 0);
    if (!texture)
        return nullptr;
    // Loading comes before the raster is fetched, so that a texture not yet loaded has the chance
    // to get one.
    if (!(texture->GetState() & cTexture::kStateLoaded))
        manager->LoadTexture(texture);
    tz::graphics::Raster* raster = texture->GetRaster();
    // The position in the chain is the raster's level number. Without a raster no pixels are
    // copied and the texture is still returned.
    if (raster)
        for (size_t i = 0; i < chain->mLevels.size(); ++i)
            raster->SetPixels(chain->mLevels[i]->mPixels.data(), uint32_t(i));
    return texture;
}

} // namespace OV::Graphics
