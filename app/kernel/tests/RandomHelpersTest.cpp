/*
 * Checks the random helpers against known draws from a shared program-wide state, and the built-in
 * text against the file it was made from. The state has to be set before a sequence can be
 * predicted, since each draw moves it on. The text is opened by name as a stream and read in
 * pieces to its end.
 */
#include "app/kernel/assets/BuiltInText.h"
#include "app/kernel/assets/RandomHelpers.h"

#include "Core/AxlKernel/io/IStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(RandomHelpersTest, RangesFollowTheProgramState)
{
    // From state 1 the generator gives 0.6545084714889526, 0.48173871636390686,
    // 0.8512561321258545 (worked out apart from this code).
    ProgramRandomState() = 1;
    // The first draw scales the range: 10 + 10 * 0.6545085 = 16.545085.
    EXPECT_FLOAT_EQ(RandomInRange({10.0f, 20.0f}), 16.545084f);
    float point[3];
    RandomPointInBox(point, RandomBox{{-1.0f, 0.0f, 0.0f}, {1.0f, 4.0f, 4.0f}});
    // The second value goes to y, the third to z: x takes 0.48173871636390686.
    EXPECT_FLOAT_EQ(point[0], -0.036522567f);
    // y runs from 0 to 4 and takes the next draw, 4 * 0.8512561 = 3.4050245; z takes the one after
    // it.
    EXPECT_FLOAT_EQ(point[1], 3.4050245f);
    EXPECT_NEAR(point[2], 4.0f * 0.3258323073387146f, 1e-5);
}

TEST(RandomHelpersTest, EdgesOfTheRange)
{
    // Several seeds with many draws each, because these bounds must hold whatever number is drawn.
    for (uint32_t seed : {1u, 7u, 12345u, 0xDEADBEEFu}) {
        ProgramRandomState() = seed;
        for (int i = 0; i < 50; ++i) {
            // A range of no width gives its bound exactly, with no rounding.
            EXPECT_EQ(RandomInRange({2.0f, 2.0f}), 2.0f);
            EXPECT_EQ(RandomInRange({3.0f, 1.0f}), 1.0f); // the maximum is tested first
            const float value = RandomInRange({-1e30f, 1e30f});
            EXPECT_GE(value, -1e30f);
            EXPECT_LE(value, 1e30f);
        }
    }
}

TEST(BuiltInTextTest, TheTextComesBackUnscrambledFromItsStart)
{
    const char* folder = std::getenv("QM_TEST_DATA");
    // The test needs this variable to find the source file, so it fails when the variable is not
    // set.
    ASSERT_NE(folder, nullptr);
    // The text the stored bytes were made from, beside the kernel's sources.
    const std::filesystem::path kernel = std::filesystem::path(folder).parent_path().parent_path();
    std::ifstream file(kernel / "assets/BuiltInText.pem", std::ios::binary);
    std::stringstream expected;
    expected << file.rdbuf();
    ASSERT_EQ(expected.str().size(), kBuiltInTextSize - 1);

    const BuiltInTextSource& source = GetBuiltInTextSource();
    // The second pass shows that opening again starts from the first byte, though the first stream
    // was read to its end.
    for (int pass = 0; pass < 2; ++pass) {
        Zo::IO::IStream* stream = source.mOpen(GetBuiltInTextName());
        ASSERT_NE(stream, nullptr);
        // Larger than the text, so that the read below asks for more than is left.
        std::string text(kBuiltInTextSize + 10, '\0');
        char first[5] = {};
        ASSERT_EQ(stream->Read(first, 4), 4u);
        EXPECT_STREQ(first, "# Ce");
        const uint32_t got = stream->Read(text.data(), uint32_t(text.size()));
        // The text has kBuiltInTextSize - 1 bytes and 4 are already read, which leaves
        // kBuiltInTextSize - 5.
        ASSERT_EQ(got, kBuiltInTextSize - 5); // cut to what is left
        text.resize(got);
        EXPECT_EQ(first + text, expected.str());
        // At the end a read returns the error value and not 0, so a loop that waits for 0 would
        // miss it.
        EXPECT_EQ(stream->Read(text.data(), 1), Zo::IO::kSizeTypeError);
    }
    EXPECT_NE(expected.str().find("-----BEGIN CERTIFICATE-----"), std::string::npos);
    EXPECT_EQ(OpenBuiltInText(nullptr), nullptr);

    // Another seed gives other bytes.
    Zo::IO::IStream* other = OpenBuiltInText("Other.pem");
    // An unfamiliar name still opens a stream; what differs is the bytes that come out.
    ASSERT_NE(other, nullptr);
    char bytes[16] = {};
    ASSERT_EQ(other->Read(bytes, 16), 16u);
    EXPECT_NE(std::string(bytes, 16), expected.str().substr(0, 16));
}

} // namespace
