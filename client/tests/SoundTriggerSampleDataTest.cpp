// The sample noun "AmbientWind.Noun" compiled at build time: its audio trigger becomes a sound
// trigger definition.

#include "client/audio/SoundTriggers.h"

#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/components/NamedHandlers.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "testing/paths/TestPaths.h"

#include "client/tests/support/SampleAssetData.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class SoundTriggerSampleDataTest : public SampleAssetDataTest
{
};

TEST_F(SoundTriggerSampleDataTest, TheAmbientWindNounCarriesARepeatableTriggerForTheLocalPlayer)
{
    OV::cAsset* asset = OV::AssetCatalog::FindAssetByName("AmbientWind.Noun");
    ASSERT_NE(asset, nullptr);
    OV::cAssetLock lock;
    const auto* noun = static_cast<const OV::Noun*>(asset->LockForRead(lock));
    ASSERT_NE(noun, nullptr);
    const OV::AudioTriggerDef* audio = noun->mComponentData.mAudioTrigger.Get();
    ASSERT_NE(audio, nullptr);
    const cSoundTriggerDef def = SoundTriggerDefFrom(*audio);
    EXPECT_EQ(def.mListener, 0);
    EXPECT_EQ(def.mSoundId, 0x55C6BEBCu); // lower-case FNV-1 of "amb_wind"
    EXPECT_TRUE(def.mPositional);
    EXPECT_TRUE(def.mRepeatable);
    EXPECT_TRUE(def.mStopAtOnce);
    EXPECT_FALSE(def.mVoiceLine);
    EXPECT_EQ(def.mDelaySeconds, 1.5f);
    ASSERT_NE(def.mVolume, nullptr);
    EXPECT_EQ(def.mVolume->mSphereRadius, 6.0f);
    // The volume names the handlers that pass contacts to the sound triggers.
    EXPECT_EQ(def.mVolume->mEnterHandler,
              OV::TriggerHandlers().Find(Zo::StdC::FNV1HashString8NoCase("AudioTrigger_OnEnter")));
    lock.Release();
}

} // namespace
