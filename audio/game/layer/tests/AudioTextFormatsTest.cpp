/*
 * Feeds short texts to the readers of voice templates and sample maps and checks the structures
 * they fill. Both formats begin with a version line that must be 1, followed by one entry per
 * line, and an empty line ends the entries. The helpers wrap a text in a memory stream, pass it to
 * the reader with an audio system and return its verdict. A bad version or a missing argument
 * makes a reader fail, while an unreadable parameter line only ends the list.
 */
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/SampleMapText.h"
#include "audio/game/layer/SampleResource.h"
#include "audio/game/layer/VoiceTemplateText.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace Audio;

namespace
{

// Expected ids: 32-bit FNV-1 of the lower-cased text, worked out by a small script.
constexpr uint32_t kSen0Reverb = 0xDDA61DFE;
constexpr uint32_t kReverb = 0x14CCC315;
constexpr uint32_t kVol0 = 0xC3E54270;
constexpr uint32_t kVolume = 0x8FFEBE43;
constexpr uint32_t kX = 0x050C5D67;
constexpr uint32_t kSen0 = 0x2FE09CD7;
constexpr uint32_t kReverbTime = 0x0DEB318A;
// Stands for an instance that the template's second line does not list; only parameters name it.
constexpr uint32_t kRM10 = 0x59D6399D;

// A memory stream over a copy of the text, with the caller's reference.
struct TextStream
{
    explicit TextStream(const std::string& text)
        : mStream(new Zo::IO::MemoryStream(const_cast<char*>(text.data()), uint32_t(text.size()), false))
    {
        mStream->AddRef();
    }
    ~TextStream() { mStream->Release(); }
    Zo::IO::MemoryStream* mStream;
};

bool ReadTemplate(const std::string& text, VoiceTemplate& out, AudioSystem& system)
{
    TextStream stream(text);
    return ReadVoiceTemplateText(stream.mStream, &out, &system);
}

bool ReadMap(const std::string& text, SampleMap& out, AudioSystem& system)
{
    TextStream stream(text);
    return ReadSampleMapText(stream.mStream, &out, &system);
}

} // namespace

// The second line lists the instances, separated by spaces, with an optional send target in
// brackets. Each later line is a parameter in the form name=instance:index, with a default after a
// comma if there is one.
TEST(VoiceTemplateText, InstancesSendTargetsAndParameters)
{
    AudioSystem system;
    VoiceTemplate t;
    ASSERT_TRUE(ReadTemplate("1\nSen0(reverb) Vol0 Sen0 Sen0(x) RM\nvolume=Vol0:0,0.5\nreverbtime=RM10:0\n"
                             "reverbtime=RM10:-3,2.5\nreverbtime=RM10:1,soft\n",
                             t, system));
    ASSERT_EQ(t.mPlugins.size(), 5u);
    // The type code packs the first four characters with the first one in the highest byte: S, e,
    // n, 0 give 53 65 6E 30.
    EXPECT_EQ(t.mPlugins[0].mTypeCode, 0x53656E30u);
    // The id covers the brackets as well, so "Sen0(reverb)" and plain "Sen0" are different
    // instances of the same type.
    EXPECT_EQ(t.mPlugins[0].mInstanceId, kSen0Reverb);
    EXPECT_EQ(t.mPlugins[0].mSendTarget, kReverb);
    EXPECT_EQ(t.mPlugins[1].mTypeCode, 0x566F6C30u);
    EXPECT_EQ(t.mPlugins[1].mInstanceId, kVol0);
    EXPECT_EQ(t.mPlugins[1].mSendTarget, 0u);
    EXPECT_EQ(t.mPlugins[2].mInstanceId, kSen0);
    EXPECT_EQ(t.mPlugins[2].mSendTarget, 0u) << "\"Sen0\" alone sends nowhere";
    EXPECT_EQ(t.mPlugins[3].mSendTarget, kX);
    EXPECT_EQ(t.mPlugins[4].mTypeCode, 0x524D0000u) << "short names are padded with zero bytes";

    ASSERT_EQ(t.mParameters.size(), 4u);
    const VoiceTemplate::Parameter& volume = t.mParameters[0];
    EXPECT_EQ(volume.mNameId, kVolume);
    EXPECT_EQ(volume.mInstanceId, kVol0);
    EXPECT_EQ(volume.mTypeCode, 0x566F6C30u);
    EXPECT_EQ(volume.mIndex, 0);
    EXPECT_EQ(volume.mDefault, 0.5f);
    // The flag tells whether a default was written, which a default of 0.0 alone could not show.
    EXPECT_EQ(volume.mFlags, 1u);
    EXPECT_EQ(t.mParameters[1].mNameId, kReverbTime);
    // RM10 is not among the instances of the second line, where only RM stands. The parameter is
    // kept all the same, with an id and a type code made from its own text.
    EXPECT_EQ(t.mParameters[1].mInstanceId, kRM10);
    EXPECT_EQ(t.mParameters[1].mTypeCode, 0x524D3130u);
    EXPECT_EQ(t.mParameters[1].mFlags, 0u) << "no default";
    EXPECT_EQ(t.mParameters[2].mIndex, -3);
    EXPECT_EQ(t.mParameters[2].mDefault, 2.5f);
    EXPECT_EQ(t.mParameters[2].mFlags, 1u);
    EXPECT_EQ(t.mParameters[3].mDefault, 0.0f) << "text that is no number reads as 0";
    EXPECT_EQ(t.mParameters[3].mFlags, 1u);
}

// Reading still succeeds when a line cannot be used, but nothing after it is taken. A missing
// equals sign, a missing colon or an index that is no number all end the list, whereas a default
// that is no number is read as 0.
TEST(VoiceTemplateText, ParametersEndAtAnEmptyOrUnreadableLine)
{
    AudioSystem system;
    const struct
    {
        const char* text;
        size_t parameters;
    } cases[] = {
        {"1\nVol0\nvolume=Vol0:0\n\nother=Vol0:1\n", 1},
        {"1\nVol0\nvolume=Vol0:0\nno equals sign\nother=Vol0:1\n", 1},
        {"1\nVol0\nvolume=Vol0\nother=Vol0:1\n", 0},
        {"1\nVol0\nvolume=Vol0:x\n", 0},
        {"1\nVol0", 0},
    };
    for (const auto& c : cases)
    {
        VoiceTemplate t;
        EXPECT_TRUE(ReadTemplate(c.text, t, system)) << c.text;
        EXPECT_EQ(t.mParameters.size(), c.parameters) << c.text;
        EXPECT_EQ(t.mPlugins.size(), 1u) << c.text;
    }
}

TEST(VoiceTemplateText, RefusesAnotherVersionAMissingInstanceLineOrMissingParts)
{
    AudioSystem system;
    // The first three texts fail on the version, "1\n" lacks the line of instances, and the last
    // text is empty.
    for (const char* text : {"2\nVol0\n", "\nVol0\n", "one\nVol0\n", "1\n", ""})
    {
        VoiceTemplate t;
        EXPECT_FALSE(ReadTemplate(text, t, system)) << text;
    }
    VoiceTemplate t;
    // The text itself is valid, so each refusal below can only come from the null argument.
    TextStream stream("1\nVol0\n");
    EXPECT_FALSE(ReadVoiceTemplateText(nullptr, &t, &system));
    EXPECT_FALSE(ReadVoiceTemplateText(stream.mStream, nullptr, &system));
    EXPECT_FALSE(ReadVoiceTemplateText(stream.mStream, &t, nullptr));
}

// The columns are five settings, the root note, the key range, the velocity range, the sample and
// up to three extra values. The root note is decimal, while the ranges and the sample are
// hexadecimal.
TEST(SampleMapText, ZonesUnpackTheirRangesAndStopAtAnEmptyLine)
{
    AudioSystem system;
    SampleMap map;
    ASSERT_TRUE(ReadMap("1\n# two zones\n"
                        "0.1 0.2 0.3 0.4 0.5 60 3C30 7F00 ABC 1 2 3\n"
                        "1 2 3 4 5 72 1FF4849 17F40 DEF\n"
                        "\n"
                        "9 9 9 9 9 9 0 0 0 0 0 0\n",
                        map, system));
    // The line of nines lies behind the empty line and makes no third zone.
    ASSERT_EQ(map.mZones.size(), 2u);
    const SampleZone& a = map.mZones[0];
    EXPECT_EQ(a.mSettings[0], 0.1f);
    EXPECT_EQ(a.mSettings[4], 0.5f);
    EXPECT_EQ(a.mRootNote, 60.0f);
    // The low byte of a range is its lower end and the next byte its upper end: 3C30 gives 0x30,
    // or 48, and 3C, or 60.
    EXPECT_EQ(a.mLowNote, 48);
    EXPECT_EQ(a.mHighNote, 60);
    EXPECT_EQ(a.mLowVelocity, 0);
    EXPECT_EQ(a.mHighVelocity, 127);
    EXPECT_EQ(a.mSample, 0xABCu);
    EXPECT_EQ(a.mExtra[0], 1u);
    EXPECT_EQ(a.mExtra[2], 3u);
    const SampleZone& b = map.mZones[1];
    EXPECT_EQ(b.mLowNote, 0x49) << "bits above 15 are dropped";
    // Of 1FF4849 only 4849 remains. The low note is then above the high one, and the reader keeps
    // both as written instead of swapping them.
    EXPECT_EQ(b.mHighNote, 0x48);
    EXPECT_EQ(b.mLowVelocity, 0x40);
    EXPECT_EQ(b.mHighVelocity, 0x7F);
    EXPECT_EQ(b.mSample, 0xDEFu);
    EXPECT_EQ(b.mExtra[0], 0u) << "values left out are 0";
    EXPECT_EQ(map.mKind, -1) << "no sample exists";
}

TEST(SampleMapText, RefusesAnotherVersion)
{
    AudioSystem system;
    for (const char* text : {"2\n1 2 3 4 5 6 0 0 0 0 0 0\n", "", "x\n"})
    {
        SampleMap map;
        EXPECT_FALSE(ReadMap(text, map, system)) << text;
    }
    SampleMap map;
    // The version line is right, so the missing system is what makes this call fail.
    TextStream stream("1\n");
    EXPECT_FALSE(ReadSampleMapText(stream.mStream, &map, nullptr));
}
