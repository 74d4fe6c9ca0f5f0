// Digests, RC4 and RSA against published vectors and against libcrypto on random inputs.
#include "AxlNetwork/KeldSDK/KeldMd2.h"
#include "AxlNetwork/KeldSDK/KeldMd5.h"
#include "AxlNetwork/KeldSDK/KeldRandom.h"
#include "AxlNetwork/KeldSDK/KeldRc4.h"
#include "AxlNetwork/KeldSDK/KeldRsa.h"
#include "AxlNetwork/KeldSDK/KeldSha1.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Lower-case digits, high half of each byte first, to match the spelling of the expected texts.
std::string Hex(const uint8_t* bytes, size_t length)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

// libcrypto's one-shot digest as the reference. The buffer starts at the largest digest size and
// is cut to the length actually written.
std::vector<uint8_t> Reference(const EVP_MD* md, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &length, md, nullptr);
    out.resize(length);
    return out;
}

TEST(KeldMd5, FinalRoomPicksRawDigestOrHexText)
{
    KeldMd5 state;
    KeldMd5Init(&state);
    char text[33];
    // Filled with 'x' so that a missing terminator would show in the text comparison.
    std::memset(text, 'x', sizeof text);
    KeldMd5Final(&state, text, 33);
    EXPECT_STREQ(text, "d41d8cd98f00b204e9800998ecf8427e");

    KeldMd5Init(&state);
    uint8_t raw[20];
    std::memset(raw, 0xEE, sizeof raw);
    // The size passed chooses the form: 33 leaves room for 32 hex digits and a terminator, while
    // 16 gives the raw digest. The byte after it must stay 0xEE.
    KeldMd5Final(&state, raw, 16);
    EXPECT_EQ(Hex(raw, 16), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(raw[16], 0xEE);

    KeldMd5Init(&state);
    KeldMd5Update(&state, "abc", -1); // a terminated text
    std::memset(raw, 0xEE, sizeof raw);
    KeldMd5Final(&state, raw, 4);
    // Room for 4 bytes gives the first 4 of the digest; the fifth is still the fill value ee.
    EXPECT_EQ(Hex(raw, 5), "90015098ee");
}

TEST(KeldDigests, Md5AndSha1MatchLibcryptoOnRandomInputs)
{
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(40);
    // Both digests work on 64-byte blocks and append a marker byte and an 8-byte length. 55 bytes
    // still fit one block (55 + 1 + 8 = 64) and 56 need a second; 119 and 120 repeat this one
    // block later.
    for (size_t length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u, 4097u}) {
        std::vector<uint8_t> data(length);
        for (auto& b : data)
            b = uint8_t(random());
        // Fed in uneven pieces, so the block buffer is exercised.
        KeldMd5 md5;
        KeldSha1 sha1;
        KeldMd5Init(&md5);
        KeldSha1Init(&sha1);
        for (size_t at = 0; at < length;) {
            // Pieces of 1 to 70 bytes end inside, on and beyond a block boundary.
            const size_t piece = std::min<size_t>(length - at, 1 + random() % 70);
            KeldMd5Update(&md5, data.data() + at, int(piece));
            KeldSha1Update(&sha1, data.data() + at, int(piece));
            at += piece;
        }
        // Copied before the final call, which may change the state it is given.
        KeldMd5 copy = md5; // a copied state finishes the same way
        uint8_t digest[20], again[16];
        KeldMd5Final(&md5, digest, 16);
        KeldMd5Final(&copy, again, 16);
        EXPECT_EQ(Hex(digest, 16), Hex(Reference(EVP_md5(), data).data(), 16)) << length;
        EXPECT_EQ(Hex(again, 16), Hex(digest, 16));
        KeldSha1Final(&sha1, digest, 20);
        EXPECT_EQ(Hex(digest, 20), Hex(Reference(EVP_sha1(), data).data(), 20)) << length;
    }
}

TEST(KeldMd2, Rfc1319Vectors)
{
    struct tCase
    {
        const char* mInput;
        const char* mDigest;
    };
    const tCase cases[] = {
        {"", "8350e5a3e24c153df2275c9f80692773"},
        {"a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
        {"abc", "da853b0d3f88d99b30283a69e6ded6bb"},
        {"abcdefghijklmnopqrstuvwxyz", "4e8ddff3650292ab5a4108c3aa47940b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "da33def2a42df13975352846c30338cd"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "d5976f79d83d3a0dc9806c3c66f3efd8"},
    };
    for (const auto& c : cases) {
        KeldMd2 state;
        KeldMd2Init(&state);
        KeldMd2Update(&state, c.mInput, -1);
        uint8_t digest[16];
        KeldMd2Final(&state, digest, 16);
        EXPECT_EQ(Hex(digest, 16), c.mDigest) << c.mInput;
    }
    KeldMd2 state;
    KeldMd2Init(&state);
    uint8_t untouched[15];
    std::memset(untouched, 0x5A, sizeof untouched);
    // One byte too few leaves the buffer untouched; unlike the MD5 final above, this one does not
    // write a shortened digest.
    KeldMd2Final(&state, untouched, 15);
    EXPECT_EQ(untouched[0], 0x5A);
}

TEST(KeldRc4, Rfc6229VectorsAndRepeatedKeySchedule)
{
    struct tCase
    {
        std::vector<uint8_t> mKey;
        const char* mStream; // key stream bytes 0 to 31
    };
    const tCase cases[] = {
        {{1, 2, 3, 4, 5}, "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c"},
    };
    for (const auto& c : cases) {
        KeldRc4 state;
        KeldRc4Init(&state, c.mKey.data(), int(c.mKey.size()), 1);
        // Encrypting zeros yields the key stream itself, since RC4 only XORs it onto the data.
        uint8_t stream[32] = {};
        // 13 and 19 make up the 32 bytes; a state that restarted between the calls would repeat
        // the beginning of the stream.
        KeldRc4Crypt(&state, stream, 13); // in two pieces: the indices carry over
        KeldRc4Crypt(&state, stream + 13, 19);
        EXPECT_EQ(Hex(stream, 32), c.mStream);
        KeldRc4 zeroPasses;
        KeldRc4Init(&zeroPasses, c.mKey.data(), int(c.mKey.size()), 0);
        EXPECT_EQ(std::memcmp(zeroPasses.mBox, KeldRc4{}.mBox, 0), 0);
        KeldRc4 one;
        KeldRc4Init(&one, c.mKey.data(), int(c.mKey.size()), 1);
        EXPECT_EQ(std::memcmp(zeroPasses.mBox, one.mBox, 256), 0); // below 1 counts as 1
        KeldRc4 three;
        // Extra passes of the key schedule must have an effect: three give a different box than
        // one.
        KeldRc4Init(&three, c.mKey.data(), int(c.mKey.size()), 3);
        EXPECT_NE(std::memcmp(three.mBox, one.mBox, 256), 0);
    }
    KeldRc4 identity;
    KeldRc4Init(&identity, "", 0, 1);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(identity.mBox[i], i);
}

// Pads with leading zeros to a fixed length, because the RSA block keeps its full width even for a
// small result.
std::vector<uint8_t> BnBytes(const BIGNUM* n, int length)
{
    std::vector<uint8_t> out(static_cast<size_t>(length));
    BN_bn2binpad(n, out.data(), length);
    return out;
}

// Raises random inputs to random powers and compares the whole result block with BN_mod_exp. The
// input is not reduced first, so it can be larger than the modulus.
TEST(KeldRsa, ComputeMatchesLibcryptoOnRandomOperands)
{
    std::mt19937 random(14105);
    BN_CTX* context = BN_CTX_new();
    // Odd and even moduli, the 125-byte authority size, and the 512-byte limit.
    for (int modulusLength : {3, 4, 5, 64, 125, 128, 256, 333, 512}) {
        for (int round = 0; round < 2; ++round) {
            std::vector<uint8_t> modulus(static_cast<size_t>(modulusLength)), input(static_cast<size_t>(modulusLength));
            for (auto& b : modulus)
                b = uint8_t(random());
            for (auto& b : input)
                b = uint8_t(random());
            // The top bit makes the modulus use its full stated length.
            modulus[0] |= 0x80;
            // Round 0 forces an odd modulus and round 1 clears the lowest bit for an even one,
            // which a method limited to odd moduli would get wrong.
            modulus.back() |= uint8_t(round == 0 ? 1 : 0); // round 1 may give an even modulus
            if (round == 1)
                modulus.back() &= 0xFE;
            // The work grows with the exponent's bits, so large moduli get 24 bits where small
            // ones get 128.
            const int exponentLength = modulusLength > 128 ? 3 : 16;
            std::vector<uint8_t> exponent(static_cast<size_t>(exponentLength));
            for (auto& b : exponent)
                b = uint8_t(random());

            KeldRsa work;
            KeldRsaInit(&work, modulus.data(), modulusLength, exponent.data(), exponentLength);
            ASSERT_EQ(KeldRsaSetInput(&work, input.data(), modulusLength), 0);
            KeldRsaCompute(&work);

            BIGNUM* m = BN_bin2bn(modulus.data(), modulusLength, nullptr);
            BIGNUM* e = BN_bin2bn(exponent.data(), exponentLength, nullptr);
            BIGNUM* x = BN_bin2bn(input.data(), modulusLength, nullptr);
            BIGNUM* r = BN_new();
            ASSERT_EQ(BN_mod_exp(r, x, e, m, context), 1);
            // KeldRsaCompute leaves its result in mBlock, where the input was, at the full length
            // of the modulus.
            EXPECT_EQ(Hex(work.mBlock, size_t(modulusLength)), Hex(BnBytes(r, modulusLength).data(), modulusLength))
                << modulusLength << " round " << round;
            BN_free(m);
            BN_free(e);
            BN_free(x);
            BN_free(r);
        }
    }
    BN_CTX_free(context);
}

TEST(KeldRsa, SmallCasesWorkedByHand)
{
    // 4^3 mod 33 = 64 mod 33 = 31; a shorter input is aligned to the end of the block.
    const uint8_t modulus[] = {33}, exponent[] = {3}, input[] = {4};
    KeldRsa work;
    KeldRsaInit(&work, modulus, 1, exponent, 1);
    ASSERT_EQ(KeldRsaSetInput(&work, input, 1), 0);
    KeldRsaCompute(&work);
    EXPECT_EQ(work.mBlock[0], 31);
    // (0x0100)^1 mod 0x00FF = 1, written over the two modulus bytes.
    const uint8_t m2[] = {0x00, 0xFF}, e2[] = {1}, in2[] = {0x01, 0x00};
    // The leading zero byte counts towards the length, so the result is two bytes wide although
    // the modulus value fits in one.
    KeldRsaInit(&work, m2, 2, e2, 1);
    ASSERT_EQ(KeldRsaSetInput(&work, in2, 2), 0);
    KeldRsaCompute(&work);
    EXPECT_EQ(work.mBlock[0], 0);
    EXPECT_EQ(work.mBlock[1], 1);
    // Three bytes do not fit a two-byte modulus and are refused, not cut.
    EXPECT_EQ(KeldRsaSetInput(&work, in2, 3), -1);
}

TEST(KeldRsa, PadEncryptBuildsAType2Block)
{
    std::vector<uint8_t> modulus(64, 0xC1);
    KeldRsa work;
    KeldRsaInit(&work, modulus.data(), 64, "\x03", 1);
    const uint8_t data[53] = {7, 7, 7};
    // data holds just 53 bytes, so the length has to be refused before anything is copied.
    EXPECT_EQ(KeldRsaPadEncrypt(&work, data, 54), -1); // more than 64 - 11
    ASSERT_EQ(KeldRsaPadEncrypt(&work, data, 53), 0);
    EXPECT_EQ(work.mBlock[0], 0);
    EXPECT_EQ(work.mBlock[1], 2);
    // A type-2 block is 00 02, at least eight nonzero random bytes, 00 and the data. The first
    // zero after the type marks where the data begins, so no padding byte may be zero. With 53
    // data bytes the padding is at its minimum: 64 - 53 - 3 = 8.
    for (int i = 2; i < 10; ++i)
        EXPECT_NE(work.mBlock[i], 0) << i;
    EXPECT_EQ(work.mBlock[10], 0);
    // The data is still readable here because KeldRsaCompute has not run; padding and encryption
    // are separate steps.
    EXPECT_EQ(std::memcmp(work.mBlock + 11, data, 53), 0);
}

TEST(KeldRandom, FillsTheWholeBuffer)
{
    std::vector<uint8_t> a(4096, 0), b(4096, 0);
    KeldRandomBytes(a.data(), a.size());
    KeldRandomBytes(b.data(), b.size());
    // Two random buffers of 4096 bytes are practically never equal, so equality would mean a
    // constant or repeated output.
    EXPECT_NE(a, b);
    int zeros = 0;
    for (uint8_t v : a)
        zeros += v == 0;
    // A random byte is zero once in 256, and 4096 / 256 = 16. The buffers started as zeros, so a
    // stretch of 64 or more unfilled bytes would break the limit.
    EXPECT_LT(zeros, 64); // about 16 expected
}

} // namespace
