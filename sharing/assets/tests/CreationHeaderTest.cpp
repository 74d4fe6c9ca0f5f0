// The creation header: the bytes written for a known creation, older versions read, the text
// bounds, and a creation carried through a picture and out again (also by Python's zlib).

#include "sharing/assets/CreationHeader.h"
#include "sharing/assets/CreationPayload.h"
#include "sharing/metadata/AssetMetadata.h"

#include "app/resources/image/cImagePayload.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Owns one reference on a memory stream, taken in the constructor and given back in the
// destructor. Use it in place rather than by copy, since a copied object would release the same
// reference again.
struct Memory
{
    Memory()
    {
        stream = new Zo::IO::MemoryStream();
        stream->AddRef();
        // The stream has to grow as it is written, because neither the headers nor the saved
        // pictures have a size known here.
        stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    }
    explicit Memory(const std::string& bytes) : Memory()
    {
        if (!bytes.empty())
            stream->Write(bytes.data(), uint32_t(bytes.size()));
        // Writing leaves the position behind the last byte; without the rewind a reader would
        // start at the end and find nothing.
        stream->SetPosition(0);
    }
    ~Memory() { stream->Release(); }
    std::string Contents() const
    {
        // Takes the whole stream whatever its position, and by explicit length, so zero bytes
        // inside a PNG don't cut it short.
        return std::string(static_cast<const char*>(stream->GetData()), stream->GetSize());
    }
    Zo::IO::MemoryStream* stream;
};

// Returns the creation with one reference that the caller must release.
cAssetMetadata* Crab()
{
    auto* m = new cAssetMetadata;
    m->AddRef();
    // The key is given as instance, type, group, while the header writes type, group, instance.
    m->mModelKey = {0x0000BEEFu, 0x2B978C46u, 0x40626200u};
    m->mAssetId = 0x1122334455667788ull;
    m->mCreated.SetSeconds(0x5F000000);
    m->mAuthorName = u"Alder";
    m->mAuthorId = 0x99;
    m->mName = u"Crab";
    m->mDescription = u"A small crab";
    // Mixed case on purpose: the expected header holds "red, big", which shows that the tags are
    // lowered on the way.
    m->SetTags(u"Red, Big");
    return m;
}

// Worked out by hand from the layout.
const std::string kCrabHeader = "orvel0007"
                                "2b978c46"
                                "40626200"
                                "0000beef"
                                "12345678"
                                "1122334455667788"
                                "ffffffffffffffff"
                                "000000005f000000"
                                "05Alder"
                                "0000000000000099"
                                "04Crab"
                                "00cA small crab"
                                "08red, big";

} // namespace

TEST(CreationHeaderTest, ACreationIsWrittenAsVersion7WithLowerCaseHexAndCountedTexts)
{
    cAssetMetadata* crab = Crab();
    // The machine id and the ancestor id are passed in rather than taken from the metadata; an
    // ancestor of all ones is written as sixteen f digits.
    EXPECT_EQ(FormatCreationHeader(*crab, 0x12345678u, ~uint64_t(0)), kCrabHeader);
    crab->Release();

    // The bytes after the header show that the reader stops right behind the tags, where the model
    // record begins. One byte too many or too few would change the "model" read below.
    Memory in(kCrabHeader + "model");
    cCreationHeader header;
    ASSERT_TRUE(ReadCreationHeader(header, in.stream));
    EXPECT_EQ(header.mVersion, 7u);
    EXPECT_EQ(header.mModelType, 0x2B978C46u);
    EXPECT_EQ(header.mModelGroup, 0x40626200u);
    EXPECT_EQ(header.mModelInstance, 0xBEEFu);
    EXPECT_EQ(header.mMachineId, 0x12345678u);
    EXPECT_EQ(header.mAssetId, 0x1122334455667788ull);
    EXPECT_EQ(header.mAncestorAssetId, ~uint64_t(0));
    EXPECT_EQ(header.mCreated, 0x5F000000);
    EXPECT_EQ(header.mAuthorName, u"Alder");
    EXPECT_EQ(header.mAuthorId, 0x99u);
    EXPECT_EQ(header.mName, u"Crab");
    EXPECT_EQ(header.mDescription, u"A small crab");
    EXPECT_EQ(header.mTagsText, u"red, big");
    // Six zeroed bytes for five characters, so the text is terminated for the string comparison.
    char rest[6] = {};
    EXPECT_EQ(in.stream->Read(rest, 5), 5u);
    EXPECT_STREQ(rest, "model");
}

TEST(CreationHeaderTest, OlderVersionsDeriveWhatTheyLack)
{
    // Version 3: group but no instance or machine id; those come from the created field and
    // the FNV-1 hash of the author's 16-bit characters ("Alder": 0xB82FBC87). Version 1: no
    // group (creature: 0x40626200), no author id. Version 5: four skipped words after the tags.
    const std::string v3 = "orvel0003" "2b978c46" "40626200" "00000000000000aa" "00000001cafe1234" "05Alder"
                           "0000000000000099" "04Crab" "000" "00";
    const std::string v1 = "orvel0001" "2399be55" "00000000000000aa" "00000001cafe1234" "05Alder" "04Hall" "000" "00";
    // Behind the empty tags stand the count "02" and two words of eight digits. All eighteen
    // characters have to be consumed for the next read to give "!".
    const std::string v5 = "orvel0005" "2b978c46" "40626200" "00000007" "00000008" "00000000000000aa"
                           "00000001cafe1234" "05Alder" "0000000000000099" "04Crab" "000" "00" "02"
                           "0000000100000002" "!";
    // One header object serves all three reads, so a field that an older version lacks must be set
    // by the reader and not left from the read before.
    cCreationHeader header;
    Memory in3(v3);
    ASSERT_TRUE(ReadCreationHeader(header, in3.stream));
    // The low 32 bits of the created field 0x00000001CAFE1234.
    EXPECT_EQ(header.mModelInstance, 0xCAFE1234u);
    EXPECT_EQ(header.mMachineId, 0xB82FBC87u);
    EXPECT_EQ(header.mModelGroup, 0x40626200u);
    Memory in1(v1);
    ASSERT_TRUE(ReadCreationHeader(header, in1.stream));
    EXPECT_EQ(header.mModelGroup, 0x40636200u); // building: code 0x63
    // The version 3 read left 0x99 here; version 1 has no such field and must replace it with all
    // ones.
    EXPECT_EQ(header.mAuthorId, ~uint64_t(0));
    EXPECT_EQ(header.mName, u"Hall");
    Memory in5(v5);
    ASSERT_TRUE(ReadCreationHeader(header, in5.stream));
    EXPECT_EQ(header.mModelInstance, 7u);
    char next = 0;
    EXPECT_EQ(in5.stream->Read(&next, 1), 1u);
    EXPECT_EQ(next, '!');
}

TEST(CreationHeaderTest, ALongDescriptionReadsWholeAndBadHeadersAreRefused)
{
    // A description of 4,000 bytes is read into storage of its own length.
    const std::string description(4000, 'd');
    // The description's count has three hex digits, fa0 being 4,000; the other texts have two.
    const std::string good = "orvel0007" "2b978c46" "40626200" "0000beef" "12345678" "1122334455667788"
                             "ffffffffffffffff" "000000005f000000" "05Alder" "0000000000000099" "04Crab"
                             "fa0" + description + "00";
    cCreationHeader header;
    Memory in(good);
    ASSERT_TRUE(ReadCreationHeader(header, in.stream));
    EXPECT_EQ(header.mDescription.size(), 4000u);
    EXPECT_EQ(header.mDescription[3999], u'd');

    // Each row spoils one thing in the good header. The offsets follow the layout: 5 is the end of
    // the magic, 9 the end of the version, 17 the end of the type. The short row loses the last
    // digit of the tags' count.
    const struct
    {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"magic", "Orvel" + good.substr(5)},
        {"version above 7", "orvel0008" + good.substr(9)},
        {"version not decimal", "orvel00x7" + good.substr(9)},
        {"type not hex", "orvel0007" "2b978c4g" + good.substr(17)},
        {"short", good.substr(0, good.size() - 1)},
        {"empty", ""},
    };
    for (const auto& item : bad) {
        // A fresh stream for each row, so a refused read can't shift where the next one starts.
        Memory cut(item.bytes);
        EXPECT_FALSE(ReadCreationHeader(header, cut.stream)) << item.what;
    }
}

TEST(CreationHeaderTest, TextsAreCutToTheirFieldsWithoutSplittingASequence)
{
    // 200 x "é" (two bytes each) is 400 bytes: the author name is cut to 254 bytes, 127 of them.
    cAssetMetadata* crab = Crab();
    crab->mAuthorName = std::u16string(200, u'\u00E9');
    const std::string header = FormatCreationHeader(*crab, 1, 2);
    crab->Release();
    // Offset of the author's count: 9 characters of magic and version, four fields of 8 digits
    // (type, group, instance, machine id) and three of 16 (asset, ancestor, created) make 89.
    const size_t at = 9 + 8 * 4 + 16 * 3;
    EXPECT_EQ(header.substr(at, 2), "fe");
    Memory in(header);
    cCreationHeader read;
    ASSERT_TRUE(ReadCreationHeader(read, in.stream));
    EXPECT_EQ(read.mAuthorName, std::u16string(127, u'\u00E9'));
    // The text is four bytes long. A limit of 3 would keep half of the last character, so it is
    // dropped whole; a limit of 4 just fits.
    EXPECT_EQ(CutUtf8(u"ab\u00E9", 3), "ab");
    EXPECT_EQ(CutUtf8(u"ab\u00E9", 4), "ab\xC3\xA9");
}

namespace {

cImagePayload Picture()
{
    cImagePayload picture;
    uint8_t* pixels = picture.CreateImage(128, 128, 32, true);
    // A repeatable pattern that wraps at 256: sample 153 gets 255 and sample 154 gets 0.
    for (size_t i = 0; i < picture.Pixels().size(); ++i)
        pixels[i] = uint8_t(i * 5 / 3);
    return picture;
}

} // namespace

TEST(CreationHeaderTest, ACreationTravelsInsideAPictureAndPythonInflatesIt)
{
    cAssetMetadata* crab = Crab();
    const std::string header = FormatCreationHeader(*crab, 0x12345678u, ~uint64_t(0));
    crab->Release();
    const std::string model(3000, 'm');
    cImagePayload picture = Picture();
    ASSERT_TRUE(EmbedCreation(picture, header, model.data(), uint32_t(model.size())));
    Memory png;
    ASSERT_TRUE(picture.SaveImage(png.stream, 0));

    // Reading starts again from the PNG bytes with a new payload, so nothing kept by the writing
    // object can help the reader.
    Memory in(png.Contents());
    cImagePayload loaded;
    cCreationReader reader;
    ASSERT_TRUE(reader.Open(loaded, in.stream));
    cCreationHeader read;
    ASSERT_TRUE(ReadCreationHeader(read, reader.Stream()));
    EXPECT_EQ(read.mName, u"Crab");
    // Asking for 4,000 bytes and getting 3,000 shows that the stream ends with the model record.
    // The header must be read first, as both come from the same stream.
    std::string rest(4000, '\0');
    EXPECT_EQ(reader.Stream()->Read(rest.data(), 4000), 3000u);
    EXPECT_EQ(rest.substr(0, 3000), model);

    // The payload taken out by the reference script and inflated by Python's zlib.
    // QM_TEST_DATA names this folder's tests/data; the script is the picture tests' one.
    const char* data = std::getenv("QM_TEST_DATA");
    ASSERT_NE(data, nullptr);
    std::string scripts = data;
    // For example "/src/sharing/assets/tests/data" becomes "/src/app/resources/tests/data".
    scripts = scripts.substr(0, scripts.rfind("/sharing/assets/")) + "/app/resources/tests/data";
    const Zo::Test::ScratchDirectory folder; // removed with the picture when the test ends
    const std::string file = folder / "creation_header.png";
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string bytes = png.Contents();
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    // Closed before Python starts, as buffered bytes might otherwise not be in the file yet.
    std::fclose(out);
    // Latin-1 maps each byte to one character, so any inflated byte can be decoded for printing.
    const std::string command = "/usr/bin/python3 -c \"import sys, zlib; sys.path.insert(0, '" + scripts +
                                "'); import picture_payload as p; "
                                "from PIL import Image; "
                                "sys.stdout.write(zlib.decompress(p.read(bytearray(Image.open('" + file +
                                "').tobytes()), True))[:200].decode('latin-1'))\"";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string inflated;
    char buffer[256];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        inflated.append(buffer, got);
    // A Python exception, such as a missing module or a failed inflate, ends with a non-zero
    // status and fails here.
    ASSERT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(inflated.substr(0, 9), "orvel0007");
    // The header is 143 bytes long, so the 200 compared also cover the first 57 of the model
    // record.
    EXPECT_EQ(inflated, (header + model).substr(0, 200));
}

TEST(CreationHeaderTest, PicturesWithoutACreationAreRefused)
{
    cImagePayload plain = Picture();
    Memory png;
    ASSERT_TRUE(plain.SaveImage(png.stream, 0));
    Memory in(png.Contents());
    cImagePayload loaded;
    cCreationReader reader;
    EXPECT_FALSE(reader.Open(loaded, in.stream));
    EXPECT_EQ(reader.Stream(), nullptr);

    // A payload that is no zlib stream opens but yields no header.
    cImagePayload junk = Picture();
    const std::string text = "not compressed";
    // The three calls must run in this order, and the chain stops at the first that fails.
    ASSERT_TRUE(junk.BeginWrite() && junk.WriteBytes(text.data(), uint32_t(text.size())) && junk.EndWrite(true));
    Memory junkPng;
    ASSERT_TRUE(junk.SaveImage(junkPng.stream, 0));
    Memory junkIn(junkPng.Contents());
    cCreationHeader header;
    // Both outcomes pass: a refusal by Open, or an opened stream from which no header can be read.
    if (reader.Open(loaded, junkIn.stream)) {
        EXPECT_FALSE(ReadCreationHeader(header, reader.Stream()));
    }
}
