/*
 * Checks the Base64 encoder and decoder against fixed texts with known results, against buffers
 * that just fit or are one byte short, and against libcrypto on pseudo-random bytes. Two helpers
 * let the tests work with strings: Encode reports a failure itself, whereas Decode hands the
 * result back in ok, because some input is meant to be rejected.
 */
#include "AxlNetwork/AxlInternet/Base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Encode(const std::string& bytes)
{
    std::string out;
    // An empty string passes length 0, which stands for zero-terminated text; data() then points
    // at a terminator, so the result is still empty.
    EXPECT_TRUE(Base64EncodeToString(bytes.data(), uint32_t(bytes.size()), out));
    return out;
}

// Decodes text; the bytes, with ok set to the result.
std::string Decode(const std::string& text, bool& ok)
{
    // Reserves three bytes for each started group of four characters, the capacity the decoder
    // asks for even when it writes less: "TWE=" reserves 3 and size comes back as 2.
    std::string out((text.size() + 3) / 4 * 3, '\0');
    uint32_t size = uint32_t(out.size());
    ok = Base64Decode(text.data(), uint32_t(text.size()), out.data(), &size);
    out.resize(size);
    return out;
}

} // namespace

TEST(Base64Test, EncodesGroupsPaddingAndLines)
{
    EXPECT_EQ(Encode(""), "");
    EXPECT_EQ(Encode("M"), "TQ==");
    EXPECT_EQ(Encode("Ma"), "TWE=");
    EXPECT_EQ(Encode("Man"), "TWFu");
    // These two bytes split into the six-bit values 62, 63 and 60, which covers both "+" and "/".
    EXPECT_EQ(Encode(std::string("\xFB\xFF", 2)), "+/8=");

    const std::string line57(57, '\0');
    const std::string encoded = Encode(line57);
    // 57 bytes are 19 groups of three and fill a line of 76 characters. A full line gets its line
    // feed even at the end of the data; a short last line gets none.
    EXPECT_EQ(encoded, std::string(76, 'A') + "\n");
    EXPECT_EQ(Encode(line57 + line57 + "M"), std::string(76, 'A') + "\n" + std::string(76, 'A') + "\nTQ==");

    // Zero length means a zero-terminated text.
    std::string out;
    ASSERT_TRUE(Base64EncodeToString("Man", 0, out));
    EXPECT_EQ(out, "TWFu");
    ASSERT_TRUE(Base64EncodeToString(std::vector<uint8_t>{'M', 'a'}, out));
    EXPECT_EQ(out, "TWE=");

    // Long inputs need one line feed per 57 bytes; the string is sized for all of them.
    ASSERT_TRUE(Base64EncodeToString(std::vector<uint8_t>(57 * 1000, 0xFF), out));
    EXPECT_EQ(out.size(), 77u * 1000);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1000);

    char small[4];
    uint32_t capacity = sizeof(small);
    ASSERT_TRUE(Base64Encode("Ma", 2, small, &capacity));
    EXPECT_EQ(capacity, 4u);
    EXPECT_EQ(std::string(small, 4), "TWE=");
    // Four characters fitted exactly into four bytes above, so no terminator is counted; with
    // three bytes the call has to fail.
    capacity = 3;
    EXPECT_FALSE(Base64Encode("Ma", 2, small, &capacity));
}

TEST(Base64Test, Decodes)
{
    bool ok = false;
    EXPECT_EQ(Decode("TWFu", ok), "Man");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Decode("TW Fu\r\n", ok), "Man");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Decode("TQ==", ok), "M");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Decode("TWE=", ok), "Ma");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Decode("TWFu=TWFu", ok), "Man"); // stops at the first "="
    EXPECT_TRUE(ok);
    EXPECT_EQ(Decode("TW!Fu", ok), "Man"); // skipped, but reported
    EXPECT_FALSE(ok);

    char out[8] = {'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
    uint32_t capacity = 5; // "TWFuTQ==" needs (8 + 3) / 4 * 3 = 6
    EXPECT_FALSE(Base64Decode("TWFuTQ==", 8, out, &capacity));
    // A refused call must leave the capacity as it was and write nothing at the start of the
    // buffer.
    EXPECT_EQ(capacity, 5u);
    EXPECT_EQ(out[0], 'z');
    capacity = 6;
    EXPECT_TRUE(Base64Decode("TWFuTQ==", 8, out, &capacity));
    EXPECT_EQ(capacity, 4u);
    EXPECT_EQ(std::string(out, 4), "ManM");
}

TEST(Base64Test, AgreesWithLibcrypto)
{
    // The fixed seed produces the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 random(47);
    for (int round = 0; round < 300; ++round) {
        // The first 200 rounds take each length from 0 to 199, and so all three padding cases many
        // times; later rounds pick lengths below 2000.
        const size_t length = round < 200 ? size_t(round) : size_t(random() % 2000);
        std::string bytes(length, '\0');
        for (char& c : bytes)
            c = char(random());

        std::string ours = Encode(bytes);
        // EVP_EncodeBlock writes one unbroken line, so the line feeds are removed for the
        // comparison. The round trip below keeps them and so tests that the decoder skips them.
        ours.erase(std::remove(ours.begin(), ours.end(), '\n'), ours.end());
        // The extra byte is for the terminating zero that EVP_EncodeBlock adds.
        std::vector<unsigned char> theirs(4 * ((length + 2) / 3) + 1);
        const int written = EVP_EncodeBlock(theirs.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                            int(length));
        ASSERT_EQ(ours, std::string(reinterpret_cast<char*>(theirs.data()), size_t(written))) << length;

        bool ok = false;
        EXPECT_EQ(Decode(Encode(bytes), ok), bytes);
        EXPECT_TRUE(ok);

        // libcrypto keeps the padding as zero bytes at the end.
        std::vector<unsigned char> decoded(theirs.size());
        const int decodedLength = EVP_DecodeBlock(decoded.data(), theirs.data(), written);
        ASSERT_GE(decodedLength, int(length));
        // Four bytes encode with two "=" and come back from libcrypto as 6, and 6 - 2 = 4. The
        // minimum keeps the range valid for the empty text of round 0.
        const size_t padding = size_t(std::count(ours.end() - std::min<ptrdiff_t>(2, ptrdiff_t(ours.size())),
                                                 ours.end(), '='));
        EXPECT_EQ(size_t(decodedLength) - padding, length);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded.data()), length), bytes);
    }
}
