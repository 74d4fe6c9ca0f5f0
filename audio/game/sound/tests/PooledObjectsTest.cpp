// The pools of the game's voices and sounds: a full pool makes creation give null, and the
// callers (the voice factory, the sound system's CreateSound) fail without a throw or a crash.
#include "audio/game/sound/ClassPool.h"
#include "audio/game/sound/GameSampleVoice.h"
#include "audio/game/sound/GameSound.h"
#include "audio/game/sound/LayeredVoice.h"
#include "audio/game/sound/PatchVoice.h"
#include "audio/game/sound/SoundSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Sound;

namespace
{

// The constructor takes a reference that nothing here gives back, so balanced AddRef and Release
// calls cannot bring the count of this stack object to zero.
class cPoolSystem final : public cSystem
{
public:
    cPoolSystem() { AddRef(); }
    using cSystem::RegisterVoiceTypes;
};

// Takes every free block the pool has and keeps it from growing; gives all back at the end.
class cFullPool
{
public:
    // Growth has to be stopped before the loop: the loop ends at the first null, and a pool free
    // to grow would keep making chunks instead.
    cFullPool(cClassPool& pool, size_t size) : mPool(pool), mSize(size)
    {
        mPool.LimitGrowth(0);
        while (void* block = mPool.Allocate(mSize))
            mHeld.push_back(block);
    }
    ~cFullPool()
    {
        // Free gets the size that Allocate got, because the size decides whether a block belongs
        // to the pool or to the heap.
        for (void* block : mHeld)
            mPool.Free(block, mSize);
        // A limit of -1 lets the pool grow again. It is a fixed value, not the limit found on
        // entry, so the guard is meant for pools that normally grow.
        mPool.LimitGrowth(-1);
    }

private:
    cClassPool& mPool;
    size_t mSize;
    std::vector<void*> mHeld;
};

} // namespace

TEST(ClassPool, OneChunkHoldsItsItemsThenAFreedBlockIsReused)
{
    constexpr size_t kSize = 40;
    // Blocks of 40 bytes, aligned to 8, with growth limited to one chunk. The first Allocate makes
    // that chunk and the 131st finds it used up.
    cClassPool pool(kSize, 8, 1);
    // The growable pool's default chunk: 128 items per chunk plus 2.
    std::vector<void*> blocks;
    while (void* block = pool.Allocate(kSize))
        blocks.push_back(block);
    ASSERT_EQ(blocks.size(), 130u);
    EXPECT_EQ(pool.Live(), 130u);

    void* other = pool.Allocate(kSize + 8); // another size: the heap, even with the pool full
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(pool.Live(), 130u);
    pool.Free(other, kSize + 8);

    void* freed = blocks[57];
    pool.Free(freed, kSize);
    EXPECT_EQ(pool.Live(), 129u);
    EXPECT_EQ(pool.Allocate(kSize), freed);
    EXPECT_EQ(pool.Allocate(kSize), nullptr);
    // The freed block went out again at the same address, so the list still names each of the 130
    // live blocks exactly once.
    for (void* block : blocks)
        pool.Free(block, kSize);
    EXPECT_EQ(pool.Live(), 0u);
}

TEST(ClassPool, APoolThatCannotGrowGivesNullAtOnce)
{
    cClassPool pool(64, 16, 0);
    EXPECT_EQ(pool.Allocate(64), nullptr);
    EXPECT_EQ(pool.Live(), 0u);
    pool.LimitGrowth(-1);
    void* block = pool.Allocate(64);
    ASSERT_NE(block, nullptr);
    // The second constructor argument, 16, is the alignment each block must have.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    pool.Free(block, 64);
}

TEST(PooledObjects, FullPoolsMakeNothingAndReleasedObjectsGoBack)
{
    cPoolSystem system;
    int32_t context = 0;
    struct Case
    {
        const char* name;
        cClassPool& pool;
        size_t size;
        // Each maker takes one reference and gives it back, which ends the object; a null from new
        // is reported as false before anything touches the object.
        std::function<bool()> makeAndRelease; // true when the object was made
    };
    const Case cases[] = {
        {"game sound", cGameSound::Pool(), sizeof(cGameSound),
         [&] {
             auto* sound = new cGameSound(system, &context);
             if (sound == nullptr)
                 return false;
             sound->AddRef();
             sound->Release();
             return true;
         }},
        {"sample voice", cSampleVoice::Pool(), sizeof(cSampleVoice),
         [&] {
             Audio::IVoice* voice = new cSampleVoice(system);
             if (voice == nullptr)
                 return false;
             voice->AddRef();
             voice->Release();
             return true;
         }},
        {"layered voice", cLayeredVoice::Pool(), sizeof(cLayeredVoice),
         [&] {
             Audio::IVoice* voice = new cLayeredVoice(system);
             if (voice == nullptr)
                 return false;
             voice->AddRef();
             voice->Release();
             return true;
         }},
        {"patch voice", cPatchVoice::Pool(), sizeof(cPatchVoice),
         [&] {
             Audio::IVoice* voice = new cPatchVoice(system, nullptr);
             if (voice == nullptr)
                 return false;
             voice->AddRef();
             voice->Release();
             return true;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The count is compared with its value before the case, so objects already alive in the
        // shared static pool do not disturb the check.
        const uint32_t live = c.pool.Live();
        {
            // The inner scope returns the held blocks before the second attempt, which has to
            // succeed.
            cFullPool full(c.pool, c.size);
            EXPECT_FALSE(c.makeAndRelease());
        }
        EXPECT_TRUE(c.makeAndRelease());
        EXPECT_EQ(c.pool.Live(), live);
    }
}

TEST(PooledObjects, CallersFailCleanlyOnAFullPool)
{
    cPoolSystem system;
    system.RegisterVoiceTypes();
    {
        cFullPool full(cGameSound::Pool(), sizeof(cGameSound));
        // A non-null start value shows that a failed CreateSound writes null itself. The pointer
        // is compared and not followed.
        Audio::Sound* sound = reinterpret_cast<Audio::Sound*>(1);
        EXPECT_FALSE(system.CreateSound(sound));
        EXPECT_EQ(sound, nullptr);
    }
    Audio::Sound* sound = nullptr;
    ASSERT_TRUE(system.CreateSound(sound));
    ASSERT_NE(dynamic_cast<cGameSound*>(sound), nullptr);
    sound->Release();

    struct Case
    {
        uint32_t type;
        cClassPool& pool;
        size_t size;
    };
    const Case cases[] = {
        {cSampleVoice::kVoiceType, cSampleVoice::Pool(), sizeof(cSampleVoice)},
        {cLayeredVoice::kVoiceType, cLayeredVoice::Pool(), sizeof(cLayeredVoice)},
        {cPatchVoice::kVoiceType, cPatchVoice::Pool(), sizeof(cPatchVoice)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        Audio::IVoice* voice = nullptr;
        {
            cFullPool full(c.pool, c.size);
            EXPECT_FALSE(system.CreateVoiceObject(c.type, voice));
            EXPECT_EQ(voice, nullptr);
        }
        // The same type succeeds once the pool has room, so the failure above came from the full
        // pool and not from an unregistered type.
        ASSERT_TRUE(system.CreateVoiceObject(c.type, voice));
        voice->Release();
    }
}
