/*
 * Tests cImagePayload, which hides a byte payload with a checksum in the low three bits of a
 * picture's colour samples. The helpers build a patterned picture and a repeatable payload, then
 * run the begin, transfer and end calls in the order the class needs. On top of them the tests
 * cover PNG round trips, the exact capacity, damaged pixels, calls in the wrong state and the
 * samples that may change. The last test exchanges files with a separate Python script, so that an
 * error made alike in reading and writing still shows.
 */
#include "app/resources/image/cImagePayload.h"
#include "app/resources/package/Crc64.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/resources/tests/ScratchFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Holds one reference to a resizable in-memory stream for the length of a scope. Built from bytes,
// it is rewound so that a reader starts at the first byte; Contents copies the data out, so the
// result outlives the stream.
struct Memory
{
    Memory()
    {
        stream = new Zo::IO::MemoryStream();
        stream->AddRef();
        stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    }
    explicit Memory(const Bytes& bytes) : Memory()
    {
        if (!bytes.empty())
            stream->Write(bytes.data(), uint32_t(bytes.size()));
        // Writing leaves the position behind the last byte; without this a loader would start at
        // the end.
        stream->SetPosition(0);
    }
    ~Memory() { stream->Release(); }
    Bytes Contents() const
    {
        const auto* data = static_cast<const uint8_t*>(stream->GetData());
        return Bytes(data, data + stream->GetSize());
    }
    Zo::IO::MemoryStream* stream;
};

// A linear congruential generator, modulo 2^32, gives each byte from bits 16 to 23 of its state.
// The same size and seed always give the same bytes, so a test can build the expected payload
// again instead of keeping it.
Bytes Payload(size_t size, uint32_t seed)
{
    Bytes bytes(size);
    for (uint8_t& b : bytes)
        b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    return bytes;
}

// A 64 x 64 picture of 4 bytes per pixel with a smooth pattern.
cImagePayload Picture(int32_t bits = 32)
{
    cImagePayload picture;
    // Alpha goes with 32 bits only; 24 bits give three samples per pixel and no alpha.
    uint8_t* pixels = picture.CreateImage(64, 64, bits, bits == 32);
    EXPECT_NE(pixels, nullptr);
    for (size_t i = 0; i < picture.Pixels().size(); ++i)
        pixels[i] = uint8_t(i * 7 / 5);
    return picture;
}

// Stops at the first step that fails, so a false result does not tell whether the start, the bytes
// or the end was refused. With pad set, the space behind the payload is filled too, which a later
// read can check.
bool Write(cImagePayload& picture, const Bytes& payload, bool pad = false)
{
    return picture.BeginWrite() && picture.WriteBytes(payload.data(), uint32_t(payload.size())) &&
           picture.EndWrite(pad);
}

// The payload read back, or nothing when any step fails.
bool Read(cImagePayload& picture, Bytes& payload, bool checkPad = false)
{
    uint32_t length = 0;
    if (!picture.BeginRead(&length))
        return false;
    payload.assign(length, 0);
    // Asks for ten bytes more than are stored: the read must stop at the payload's end and return
    // the length, which is 0 for an empty payload.
    if (picture.ReadBytes(payload.data(), length + 10) != int32_t(length))
        return false;
    return picture.EndRead(checkPad);
}

// A PNG written by libpng's own simplified writer.
Bytes ForeignPng(uint32_t format, uint32_t width, uint32_t height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    // The size macro counts bytes, so half of it, rounded up, is enough 16-bit elements: 8 x 8 RGB
    // is 192 bytes and gets 97. Elements of 16 bits also suit the linear formats, whose channels
    // are that wide.
    std::vector<uint16_t> pixels(PNG_IMAGE_SIZE(image) / 2 + 1, 0x1234);
    png_alloc_size_t size = 0;
    // The first call has no buffer and only reports the size needed; the second one writes the
    // file into a buffer of that size.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    Bytes bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    return bytes;
}

} // namespace

TEST(ImagePayloadTest, TheChecksumIsCrc64OfEcma182FromAllOnesWithoutInversion)
{
    // The catalogue's CRC-64/WE check of "123456789" is 0x62EC59E3F1A4F00A, with a final
    // inversion; without it the value is that complemented.
    EXPECT_EQ(Crc64Update("123456789", 9, ~uint64_t(0), false), 0x9D13A61C0E5B0FF5ull);
    EXPECT_EQ(Crc64Update("123456789", 9, ~uint64_t(0), true), 0x62EC59E3F1A4F00Aull);
    // Starting from zero without inversion separates the polynomial from the start value tested
    // above.
    EXPECT_EQ(Crc64Update("123456789", 9, 0, false), 0x6C40DF5F0B497347ull);
}

TEST(ImagePayloadTest, APayloadSurvivesAPngRoundTripAndChangesOnlyLowBits)
{
    cImagePayload picture = Picture();
    const Bytes original = picture.Pixels();
    const Bytes payload = Payload(1000, 7);
    ASSERT_TRUE(Write(picture, payload, true));
    // Only the three lowest bits of a sample may differ, so everything above them must match.
    for (size_t i = 0; i < original.size(); ++i)
        ASSERT_EQ(original[i] & ~7, picture.Pixels()[i] & ~7) << i;
    EXPECT_NE(original, picture.Pixels());

    Memory png;
    ASSERT_TRUE(picture.SaveImage(png.stream, 0));
    EXPECT_FALSE(picture.SaveImage(png.stream, 1)); // no codec of that kind here
    Memory in(png.Contents());
    cImagePayload loaded;
    ASSERT_TRUE(loaded.LoadImage(in.stream));
    EXPECT_EQ(loaded.GetWidth(), 64);
    EXPECT_EQ(loaded.GetBytesPerPixel(), 4);
    EXPECT_TRUE(loaded.HasAlpha());
    Bytes back;
    ASSERT_TRUE(Read(loaded, back, true));
    EXPECT_EQ(back, payload);
}

TEST(ImagePayloadTest, A64By64By4PictureHolds6143BytesOfStream)
{
    cImagePayload picture = Picture();
    // 64 x 64 x 4 = 16,384 samples, of which sample 0 is not used: 3 x 16,383 = 49,149 bits, or
    // 6,143 bytes and 5 bits.
    EXPECT_EQ(picture.CapacityBits(), 3u * 16383u);
    // 6,143 whole bytes, 20 of them header and trailer.
    const Bytes largest = Payload(6123, 3);
    ASSERT_TRUE(Write(picture, largest, true)); // padding fills the last 5 bits
    Bytes back;
    ASSERT_TRUE(Read(picture, back));
    EXPECT_EQ(back, largest);
    // It ended in the last plane, which the padding check refuses.
    EXPECT_FALSE(Read(picture, back, true));

    cImagePayload other = Picture();
    // One byte more makes 6,144 bytes of stream, or 49,152 bits, 3 more than fit. The refusal must
    // leave the picture ready rather than stuck in a write.
    EXPECT_FALSE(Write(other, Payload(6124, 3)));
    EXPECT_EQ(other.GetState(), cImagePayload::kStateReady);
    cImagePayload overflow = Picture();
    ASSERT_TRUE(overflow.BeginWrite());
    EXPECT_FALSE(overflow.WriteBytes(Payload(7000, 1).data(), 7000));
    EXPECT_EQ(overflow.GetState(), cImagePayload::kStateReady);
}

TEST(ImagePayloadTest, OneFlippedBitFailsTheRead)
{
    // The same payload but for one bit: the pixels differ where that bit and the CRC bits
    // are carried. Each of those flips alone must fail the read, header still intact.
    const Bytes payload = Payload(100, 11);
    Bytes changed = payload;
    changed[50] ^= 0x10;
    cImagePayload first = Picture(), second = Picture();
    ASSERT_TRUE(Write(first, payload));
    ASSERT_TRUE(Write(second, changed));
    const Bytes good = first.Pixels();
    int differences = 0;
    for (size_t i = 0; i < good.size(); ++i) {
        if (good[i] == second.Pixels()[i])
            continue;
        ++differences;
        // Read whole, and read only the first 10 bytes: the CRC covers all 100 either way.
        for (const uint32_t count : {100u, 10u}) {
            first.Pixels() = good;
            // Gives this one sample the value it has in the second picture, while all others stay
            // good.
            first.Pixels()[i] ^= uint8_t(good[i] ^ second.Pixels()[i]);
            uint32_t length = 0;
            ASSERT_TRUE(first.BeginRead(&length)) << i;
            EXPECT_EQ(length, 100u);
            Bytes back(length);
            EXPECT_EQ(first.ReadBytes(back.data(), count), int32_t(count));
            EXPECT_FALSE(first.EndRead(false)) << i << " " << count;
        }
    }
    // At least the payload bit itself and one bit of the checksum must have moved.
    EXPECT_GE(differences, 2);
    // With the good pixels back the read succeeds, so the failures came from the flips and not
    // from state left by earlier reads.
    first.Pixels() = good;
    Bytes back;
    EXPECT_TRUE(Read(first, back));
}

TEST(ImagePayloadTest, EmptyPayloadsAndPicturesWithout)
{
    cImagePayload picture = Picture(24);
    ASSERT_TRUE(Write(picture, {}));
    // Starts filled, so that an empty result proves the read replaced it.
    Bytes back{1, 2};
    ASSERT_TRUE(Read(picture, back));
    EXPECT_TRUE(back.empty());

    cImagePayload plain = Picture();
    uint32_t length = 0;
    EXPECT_FALSE(plain.BeginRead(&length));
    EXPECT_EQ(plain.GetState(), cImagePayload::kStateReady);
}

TEST(ImagePayloadTest, CallsInTheWrongStateFail)
{
    cImagePayload empty;
    uint32_t length = 0;
    uint8_t byte = 0;
    EXPECT_FALSE(empty.BeginWrite());
    EXPECT_FALSE(empty.BeginRead(&length));
    EXPECT_EQ(empty.CreateImage(64, 64, 16, false), nullptr);
    EXPECT_EQ(empty.CreateImage(0, 64, 24, false), nullptr);
    cImagePayload picture = Picture();
    EXPECT_FALSE(picture.WriteBytes(&byte, 1));
    EXPECT_FALSE(picture.EndWrite(false));
    // The error is -1, since 0 is a valid count for an empty payload.
    EXPECT_EQ(picture.ReadBytes(&byte, 1), -1);
    EXPECT_FALSE(picture.EndRead(false));
    ASSERT_TRUE(picture.BeginWrite());
    EXPECT_FALSE(picture.BeginRead(&length));
    EXPECT_EQ(picture.ReadBytes(&byte, 1), -1);
}

TEST(ImagePayloadTest, OnlyPngsOf24Or32BitsLoad)
{
    const struct
    {
        uint32_t format;
        bool loads;
    } cases[] = {
        {PNG_FORMAT_RGB, true},           {PNG_FORMAT_RGBA, true},         {PNG_FORMAT_GRAY, false},
        {PNG_FORMAT_LINEAR_RGB_ALPHA, false}, // 16 bits per channel
        {PNG_FORMAT_LINEAR_Y, false},
    };
    for (const auto& item : cases) {
        Memory in(ForeignPng(item.format, 8, 8));
        cImagePayload picture;
        EXPECT_EQ(picture.LoadImage(in.stream), item.loads) << item.format;
        EXPECT_EQ(picture.GetState(), item.loads ? cImagePayload::kStateReady : cImagePayload::kStateEmpty);
    }
    // Half a file has a valid signature but ends early; the junk below matches only the
    // signature's first byte.
    Bytes cut = ForeignPng(PNG_FORMAT_RGB, 64, 64);
    cut.resize(cut.size() / 2);
    Memory in(cut);
    cImagePayload picture;
    EXPECT_FALSE(picture.LoadImage(in.stream));
    Memory junk(Bytes(100, 0x89));
    EXPECT_FALSE(picture.LoadImage(junk.stream));
}

TEST(ImagePayloadTest, TheWalkUsesSamplesOneTo2PowKMinusOneInThreePlanes)
{
    // 128 x 128 x 4 = 65,536 samples: k = 16, 3 x 65,535 bits, 24,575 whole bytes of stream.
    // 128 x 128 x 3 = 49,152 samples: k = 15, samples 1 to 32,767 only.
    const struct
    {
        int32_t bits;
        uint32_t capacity;
        uint32_t used; // samples 1 .. used - 1 may change
    } cases[] = {{32, 3u * 65535u, 65536u}, {24, 3u * 32767u, 32768u}};
    for (const auto& item : cases) {
        cImagePayload picture;
        uint8_t* pixels = picture.CreateImage(128, 128, item.bits, item.bits == 32);
        ASSERT_NE(pixels, nullptr);
        for (size_t i = 0; i < picture.Pixels().size(); ++i)
            pixels[i] = uint8_t(i * 13 / 7);
        const Bytes original = picture.Pixels();
        EXPECT_EQ(picture.CapacityBits(), item.capacity);
        // For 32 bits this is 196,605 / 8 = 24,575 bytes less 20 for header and trailer, so
        // 24,555; for 24 bits it is 12,287 - 20 = 12,267.
        const uint32_t fits = item.capacity / 8 - 20;
        EXPECT_FALSE(Write(picture, Payload(fits + 1, 5))) << item.bits;
        // The refused write may already have touched pixels, and the comparison below needs the
        // untouched pattern.
        picture.Pixels() = original;
        ASSERT_TRUE(Write(picture, Payload(fits, 5), true)) << item.bits;
        uint32_t changed = 0;
        for (uint32_t i = 0; i < original.size(); ++i) {
            if (original[i] == picture.Pixels()[i])
                continue;
            ++changed;
            // With 24 bits the samples from 32,768 to 49,151 must stay as they were, as must
            // sample 0 in both cases.
            EXPECT_TRUE(i >= 1 && i < item.used) << i;
        }
        // Every used sample carries three whitened bits: nearly all of them change.
        EXPECT_GT(changed, item.used / 2);
        Bytes back;
        ASSERT_TRUE(Read(picture, back));
        EXPECT_EQ(back, Payload(fits, 5));
    }
}

namespace {

// The independent reader and writer made from the layout.
int Python(const std::string& arguments)
{
    // The arguments reach the shell as they are, so callers put paths in single quotes. Output is
    // discarded; only the exit status tells success, which is 0.
    const std::string script = std::string(std::getenv("QM_TEST_DATA")) + "/picture_payload.py";
    return std::system(("/usr/bin/python3 '" + script + "' " + arguments + " > /dev/null 2>&1").c_str());
}

void SaveFile(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

Bytes LoadFile(const std::string& path)
{
    Bytes bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened gives no bytes, so a comparison with the payload fails in the
    // ordinary way.
    if (file == nullptr)
        return bytes;
    uint8_t buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

Bytes Png(cImagePayload& picture)
{
    Memory png;
    EXPECT_TRUE(picture.SaveImage(png.stream, 0));
    return png.Contents();
}

} // namespace

TEST(ImagePayloadTest, PayloadsPassBothWaysBetweenUsAndTheReferenceScript)
{
    if (std::system("/usr/bin/python3 -c 'import PIL' > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Pillow is not installed";
    // The files the two sides pass each other, removed with their folder however the test ends.
    const ScratchFolder folder;
    const auto scratch = [&folder](const std::string& name) { return folder / ("image_payload_" + name); };
    const Bytes payload = Payload(777, 9);
    SaveFile(scratch("payload.bin"), payload);
    for (const int32_t bits : {24, 32}) {
        const std::string tag = std::to_string(bits);
        // Ours into the script's reader, padding checked there.
        cImagePayload ours = Picture(bits);
        ASSERT_TRUE(Write(ours, payload, true));
        SaveFile(scratch("ours" + tag + ".png"), Png(ours));
        ASSERT_EQ(Python("read '" + scratch("ours" + tag + ".png") + "' '" + scratch("back.bin") + "' checkpad"), 0);
        EXPECT_EQ(LoadFile(scratch("back.bin")), payload) << bits;

        // The script's writer, current and older whitening, into ours.
        cImagePayload plain = Picture(bits);
        SaveFile(scratch("plain" + tag + ".png"), Png(plain));
        // Only the "pad" files are read with the padding check; the "old" ones must still give the
        // same payload without it.
        for (const std::string option : {"pad", "old"}) {
            const std::string theirs = scratch("theirs" + tag + option + ".png");
            ASSERT_EQ(Python("write '" + scratch("plain" + tag + ".png") + "' '" + theirs + "' '" +
                             scratch("payload.bin") + "' " + option),
                      0);
            Memory in(LoadFile(theirs));
            cImagePayload loaded;
            ASSERT_TRUE(loaded.LoadImage(in.stream));
            Bytes back;
            ASSERT_TRUE(Read(loaded, back, option == "pad")) << bits << option;
            EXPECT_EQ(back, payload);
        }
        // A picture without a payload fails the script as it fails us.
        EXPECT_NE(Python("read '" + scratch("plain" + tag + ".png") + "' '" + scratch("back.bin") + "'"), 0);
    }
}
