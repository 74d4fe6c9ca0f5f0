// The form-data and related bodies read back by Python's email package (multipart_parts.py):
// the parts come out as they went in, and names from outside cannot add header lines or parts.

#include "sharing/client/MultipartRelatedBody.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out.empty() ? "-" : out;
}

std::string ReadAll(Zo::IO::IStream& stream)
{
    std::string text;
    char buffer[5];
    for (uint32_t got; (got = stream.Read(buffer, sizeof buffer)) != 0 && got != Zo::IO::kSizeTypeError;) {
        text.append(buffer, got);
    }
    return text;
}

// The lines multipart_parts.py prints for body.
std::string PythonParts(HTTPMultipartBody& body)
{
    if (std::system("command -v python3 >/dev/null") != 0) {
        ADD_FAILURE() << "python3 missing";
        return {};
    }
    EXPECT_TRUE(body.Finish());
    const std::string bytes = ReadAll(body);
    EXPECT_EQ(bytes.size(), body.GetSize());
    char path[] = "/tmp/multipartXXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    std::string type;
    body.GetContentType(type);
    const std::string command = "python3 " + QmTest::TestPath("QM_SOURCE_DIR") +
                                "/sharing/client/tests/multipart_parts.py " + path + " '" + type + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, got);
        }
        pclose(pipe);
    }
    unlink(path);
    return out;
}

Zo::IO::MemoryStream* NewMemory(const std::string& text)
{
    auto* stream = new Zo::IO::MemoryStream(const_cast<char*>(text.data()), uint32_t(text.size()), false);
    stream->AddRef();
    return stream;
}

TEST(MultipartBodies, FormDataReadsBackAndNamesCannotBreakOut)
{
    const std::string image = std::string("\xff\xd8\r\n--x\r\n\x00\x01", 10);
    auto* data = NewMemory(image);
    auto* body = new HTTPMultipartBody();
    body->AddRef();
    ASSERT_TRUE(body->AddField("a", "1"));
    ASSERT_TRUE(body->AddField("evil\"\r\nX-Injected: yes", "v"));
    // A creation's name from another player as the file name.
    ASSERT_TRUE(body->AddFilePart("imagedata", data, "image/jpeg",
                                  "my\"\r\n\r\n--ZO_HTTP_REQUEST_SIMPLE_BOUNDARY\r\nname.png", nullptr));
    const std::string expected = "text/plain\ta\t-\t-\t" + Hex("1") + "\n" +
                                 "text/plain\tevil%22%0D%0AX-Injected: yes\t-\t-\t" + Hex("v") + "\n" +
                                 "image/jpeg\timagedata\tmy%22%0D%0A%0D%0A--ZO_HTTP_REQUEST_SIMPLE_BOUNDARY%0D%0Aname.png\t-\t" +
                                 Hex(image) + "\ndefects 0\n";
    EXPECT_EQ(PythonParts(*body), expected);
    body->Release();
    data->Release();
}

TEST(MultipartBodies, RelatedReadsBack)
{
    const std::string movie = std::string("RIFF\x10\x00\x00\x00" "AVI \r\n\xfe", 15);
    const std::string entry = "<?xml version=\"1.0\"?><entry xmlns=\"http://www.w3.org/2005/Atom\"><title>T</title></entry>";
    auto* data = NewMemory(movie);
    auto* body = new cMultipartRelatedBody();
    body->AddRef();
    ASSERT_TRUE(body->SetBoundary("f93dcbA3"));
    ASSERT_TRUE(body->AddAtomEntry(entry.c_str()));
    ASSERT_TRUE(body->AddPart("video/avi", "binary", data));
    std::string type;
    ASSERT_TRUE(body->GetContentType(type));
    EXPECT_EQ(type, "multipart/related; boundary=f93dcbA3");
    EXPECT_EQ(body->GetType(), 0x055EB78Eu);
    const std::string expected =
        "application/atom+xml\t-\t-\t-\t" + Hex(entry) + "\nvideo/avi\t-\t-\tbinary\t" + Hex(movie) + "\ndefects 0\n";
    EXPECT_EQ(PythonParts(*body), expected);

    // The exact bytes of the Atom part and the stream part.
    ASSERT_TRUE(body->SetPosition(0));
    EXPECT_EQ(ReadAll(*body), "\r\n--f93dcbA3\r\nContent-Type: application/atom+xml; charset=UTF-8\r\n\r\n" + entry +
                                  "\r\n--f93dcbA3\r\nContent-Type: video/avi\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
                                  movie + "\r\n--f93dcbA3--\r\n");
    body->Release();
    data->Release();
}

TEST(MultipartBodies, LineBreaksInTypesFailTheBody)
{
    auto* data = NewMemory("x");
    struct Case
    {
        const char* mType;
        const char* mEncoding;
    };
    for (const Case& c : {Case{"image/jpeg\r\nX-Injected: 1", nullptr}, Case{"image/jpeg", "binary\nX: 1"},
                          Case{"image/jpeg\r", "binary"}}) {
        auto* form = new HTTPMultipartBody();
        form->AddRef();
        EXPECT_FALSE(form->AddFilePart("f", data, c.mType, "n", c.mEncoding));
        EXPECT_EQ(form->GetState(), HTTPRequestBody::kStateFailed);
        EXPECT_EQ(form->GetSize(), Zo::IO::kSizeTypeError);
        form->Release();

        auto* related = new cMultipartRelatedBody();
        related->AddRef();
        EXPECT_FALSE(related->AddPart(c.mType, c.mEncoding != nullptr ? c.mEncoding : "binary", data));
        EXPECT_FALSE(related->Finish());
        related->Release();
    }
    auto* related = new cMultipartRelatedBody();
    related->AddRef();
    EXPECT_FALSE(related->AddPart("video/avi", nullptr, data));
    EXPECT_FALSE(related->AddAtomEntry("<entry/>"));
    related->Release();
    data->Release();
}

} // namespace
