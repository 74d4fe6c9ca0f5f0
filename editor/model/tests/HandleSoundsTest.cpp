/*
 * Checks that flashing and revealing a part's handles send one sound each, and that a part without
 * handles sends none, by reading back what the recording audio system captured.
 */
#include "editor/model/handles/EditorDirectionHandle.h"
#include "editor/model/tests/support/RecordingUIAnimator.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "audio/game/sound/tests/RecordingAudio.h"

#include <gtest/gtest.h>

namespace {

TEST(HandleSounds, FlashingAndRevealingHandlesPlayTheirSounds)
{
    RecordingUIAnimator animator;
    SoundTesting::cRecordingAudioSystem audio;
    ASSERT_TRUE(audio.Start());
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    part->FlashHandles(); // no handles: nothing flashed, no sound
    part->RevealHandles();
    EXPECT_TRUE(audio.mSent.empty());

    auto* direction = new cEditorDirectionHandle;
    direction->AddRef();
    direction->cEditorPartHandle::Attach(part, false, 0, 0);
    part->mHandles[3] = direction;
    part->FlashHandles();
    part->RevealHandles();
    // The first pair of calls sent nothing, so entry 0 is the flash and entry 1 the reveal.
    ASSERT_EQ(audio.mSent.size(), 2u);
    EXPECT_EQ(audio.mSent[0].mId, 0x03475365u);
    EXPECT_EQ(static_cast<uint32_t>(audio.mSent[0].Int(0x03475381)), 0xA95D8242u);
    EXPECT_EQ(static_cast<uint32_t>(audio.mSent[1].Int(0x03475381)), 0xD0A55625u);
}

} // namespace
