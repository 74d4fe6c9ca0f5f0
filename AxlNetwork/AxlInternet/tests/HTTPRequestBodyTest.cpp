#include "AxlNetwork/AxlInternet/HTTPFormBody.h"
#include "AxlNetwork/AxlInternet/HTTPMultipartBody.h"
#include "Core/AxlKernel/io/StreamChild.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads the whole rest of a stream in steps of chunk bytes.
std::string ReadAll(Zo::IO::IStream& stream, uint32_t chunk)
{
    std::string text;
    char buffer[64];
    for (;;) {
        const uint32_t got = stream.Read(buffer, chunk);
        if (got == Zo::IO::kSizeTypeError || got == 0)
            return text;
        text.append(buffer, got);
    }
}

Zo::IO::MemoryStream* NewMemory(const std::string& text)
{
    auto* stream = new Zo::IO::MemoryStream(const_cast<char*>(text.data()), uint32_t(text.size()), false);
    stream->AddRef();
    return stream;
}

template <class T>
T* NewBody()
{
    T* body = new T();
    body->AddRef();
    return body;
}

} // namespace

TEST(HTTPFormBodyTest, FieldsAreFormEncoded)
{
    auto* body = NewBody<HTTPFormBody>();
    EXPECT_EQ(body->GetSize(), Zo::IO::kSizeTypeError); // not finished
    EXPECT_EQ(body->GetAvailable(), Zo::IO::kSizeTypeError);
    EXPECT_EQ(body->GetPosition(), -1);
    ASSERT_TRUE(body->AddField("a", "x y"));
    ASSERT_TRUE(body->AddField("b", nullptr));
    EXPECT_EQ(ReadAll(*body, 3), "a=x+y&b=");
    EXPECT_EQ(body->GetSize(), 8u);
    EXPECT_EQ(body->GetPosition(Zo::IO::kPositionTypeEnd), 0);

    // Reading finished the body: no more fields.
    EXPECT_FALSE(body->AddField("c", "d"));
    EXPECT_EQ(body->GetState(), HTTPRequestBody::kStateFailed);
    EXPECT_EQ(body->GetAccessFlags(), 0);
    EXPECT_EQ(body->GetSize(), Zo::IO::kSizeTypeError);
    body->Release();

    std::string out;
    FormEncode("\x01/ \t\r\naZ9-", out);
    EXPECT_EQ(out, "%01%2F++++aZ9%2D");
    FormEncode("\xFF", out);
    EXPECT_EQ(out, "%FF");
}

TEST(HTTPFormBodyTest, Positioning)
{
    auto* body = NewBody<HTTPFormBody>();
    ASSERT_TRUE(body->AddField("key", "value"));
    ASSERT_TRUE(body->SetPosition(4)); // finishes the body
    EXPECT_EQ(body->GetPosition(Zo::IO::kPositionTypeEnd), -5);
    EXPECT_EQ(body->GetAvailable(), 5u);
    EXPECT_EQ(ReadAll(*body, 64), "value");
    EXPECT_TRUE(body->SetPosition(-2, Zo::IO::kPositionTypeCurrent));
    EXPECT_EQ(ReadAll(*body, 64), "ue");
    EXPECT_TRUE(body->SetPosition(-9, Zo::IO::kPositionTypeEnd));
    EXPECT_EQ(ReadAll(*body, 64), "key=value");
    EXPECT_EQ(body->Read(nullptr, 1), Zo::IO::kSizeTypeError);
    EXPECT_FALSE(body->Write("x", 1));
    EXPECT_EQ(body->GetState(), HTTPRequestBody::kStateFailed);
    body->Release();

    body = NewBody<HTTPFormBody>();
    ASSERT_TRUE(body->AddField("k", "v"));
    EXPECT_FALSE(body->SetPosition(4)); // past the end of "k=v"
    EXPECT_EQ(body->GetState(), HTTPRequestBody::kStateFailed);
    body->Release();

    body = NewBody<HTTPFormBody>();
    ASSERT_TRUE(body->AddField("k", "v"));
    EXPECT_TRUE(body->Close());
    EXPECT_EQ(body->GetState(), HTTPRequestBody::kStateClosed);
    EXPECT_EQ(body->Read(&body, 1), Zo::IO::kSizeTypeError);
    body->Release();
}

TEST(HTTPMultipartBodyTest, OneFieldReadsExactly)
{
    auto* body = NewBody<HTTPMultipartBody>();
    ASSERT_TRUE(body->AddField("f", "v"));
    std::string type;
    ASSERT_TRUE(body->GetContentType(type));
    EXPECT_EQ(type, "multipart/form-data; boundary=ZO_HTTP_REQUEST_SIMPLE_BOUNDARY");
    ASSERT_TRUE(body->Finish());
    const std::string expected = "\r\n--ZO_HTTP_REQUEST_SIMPLE_BOUNDARY\r\n"
                                 "Content-Disposition: form-data; name=\"f\"\r\n\r\nv"
                                 "\r\n--ZO_HTTP_REQUEST_SIMPLE_BOUNDARY--\r\n";
    EXPECT_EQ(body->GetSize(), expected.size());
    EXPECT_EQ(ReadAll(*body, 64), expected);
    EXPECT_EQ(body->GetAvailable(), 0u);
    body->Release();
}

TEST(HTTPMultipartBodyTest, EmptyBodyHasSizeZero)
{
    auto* body = NewBody<HTTPMultipartBody>();
    EXPECT_EQ(body->GetSize(), Zo::IO::kSizeTypeError);
    ASSERT_TRUE(body->Finish());
    EXPECT_EQ(body->GetSize(), 0u);
    char byte;
    EXPECT_EQ(body->Read(&byte, 1), 0u);
    body->Release();
}

TEST(HTTPMultipartBodyTest, Boundary)
{
    auto* body = NewBody<HTTPMultipartBody>();
    EXPECT_FALSE(body->SetBoundary(std::string(71, 'b').c_str()));
    EXPECT_EQ(body->GetState(), HTTPRequestBody::kStateFailed);
    EXPECT_FALSE(body->Finish());
    body->Release();

    body = NewBody<HTTPMultipartBody>();
    EXPECT_TRUE(body->SetBoundary(std::string(70, 'b').c_str()));
    EXPECT_EQ(body->GetBoundary(), std::string(70, 'b'));
    ASSERT_TRUE(body->AddField("f", "v"));
    EXPECT_FALSE(body->SetBoundary("late"));
    EXPECT_EQ(body->GetState(), HTTPRequestBody::kStateFailed);
    body->Release();

    body = NewBody<HTTPMultipartBody>();
    EXPECT_TRUE(body->SetBoundary("B"));
    ASSERT_TRUE(body->Finish());
    EXPECT_FALSE(body->AddField("f", "v"));
    EXPECT_FALSE(body->AddField(nullptr, "v"));
    body->Release();
}

TEST(HTTPMultipartBodyTest, FilePartsAndPositioning)
{
    auto* data = NewMemory("DATA");
    auto* body = NewBody<HTTPMultipartBody>();
    ASSERT_TRUE(body->SetBoundary("B"));
    ASSERT_TRUE(body->AddField("a", "1"));
    ASSERT_TRUE(body->AddFilePart("file", data, "text/plain", "f.txt", "binary"));
    ASSERT_TRUE(body->AddFilePart("raw", data, "application/octet-stream", nullptr, nullptr));
    const std::string head = "\r\n--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1"
                             "\r\n--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f.txt\"\r\n"
                             "Content-Type: text/plain\r\nContent-Transfer-Encoding: binary\r\n\r\n";
    const std::string middle = "\r\n--B\r\nContent-Disposition: form-data; name=\"raw\"\r\n"
                               "Content-Type: application/octet-stream\r\n\r\n";
    const std::string expected = head + "DATA" + middle + "DATA" + "\r\n--B--\r\n";
    ASSERT_TRUE(body->Finish());
    EXPECT_EQ(body->GetSize(), expected.size());
    EXPECT_EQ(ReadAll(*body, 3), expected);

    // Into the middle of the first data part: the later parts are rewound.
    ASSERT_TRUE(body->SetPosition(int32_t(head.size() + 2)));
    EXPECT_EQ(ReadAll(*body, 5), expected.substr(head.size() + 2));
    ASSERT_TRUE(body->SetPosition(-6, Zo::IO::kPositionTypeEnd));
    EXPECT_EQ(ReadAll(*body, 64), "-B--\r\n");
    ASSERT_TRUE(body->SetPosition(0));
    EXPECT_EQ(ReadAll(*body, 64), expected);
    EXPECT_FALSE(body->SetPosition(int32_t(expected.size() + 1)));
    EXPECT_EQ(body->GetState(), HTTPRequestBody::kStateFailed);

    EXPECT_TRUE(body->Close());
    EXPECT_EQ(body->GetState(), HTTPRequestBody::kStateClosed);
    body->Release();
    data->Release();
}

TEST(HTTPMultipartBodyTest, FilePartRefusals)
{
    auto* data = NewMemory("x");
    auto* unsized = NewBody<HTTPFormBody>(); // unfinished: size unknown
    struct Case
    {
        const char* name;
        Zo::IO::IStream* stream;
        const char* type;
    };
    for (const Case& c : {Case{nullptr, data, "t/t"}, Case{"n", nullptr, "t/t"}, Case{"n", data, nullptr},
                          Case{"n", unsized, "t/t"}}) {
        auto* body = NewBody<HTTPMultipartBody>();
        EXPECT_FALSE(body->AddFilePart(c.name, c.stream, c.type, nullptr, nullptr));
        EXPECT_EQ(body->GetState(), HTTPRequestBody::kStateFailed);
        body->Release();
    }
    unsized->Release();
    data->Release();
}

TEST(StreamChildTest, Window)
{
    auto* parent = NewMemory(std::string(50, 'p') + "0123456789");
    Zo::IO::StreamChild child;
    EXPECT_EQ(child.Read(&child, 1), Zo::IO::kSizeTypeError);
    EXPECT_FALSE(child.Write("x", 1));
    EXPECT_FALSE(child.Open(parent, 60, 0)); // start at the parent's size
    EXPECT_FALSE(child.Open(parent, 50, 11));
    EXPECT_FALSE(child.Open(nullptr, 0, 1));
    ASSERT_TRUE(child.Open(parent, 50, 10)); // ends at the parent's size
    EXPECT_FALSE(child.Open(parent, 0, 1));
    EXPECT_EQ(child.GetType(), Zo::IO::StreamChild::kType);
    EXPECT_EQ(child.GetAccessFlags(), Zo::IO::kAccessFlagRead);

    char buffer[100];
    EXPECT_EQ(child.Read(buffer, 100), 10u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(child.Read(buffer, 100), 0u);
    EXPECT_TRUE(child.SetPosition(4));
    EXPECT_TRUE(child.SetPosition(-1, Zo::IO::kPositionTypeCurrent));
    EXPECT_EQ(child.Read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "34");
    EXPECT_FALSE(child.SetPosition(11));
    EXPECT_TRUE(child.Close());
    EXPECT_EQ(child.GetAccessFlags(), 0);
    EXPECT_EQ(child.GetSize(), 0u);

    ASSERT_TRUE(child.Open(parent, 0, 50));
    EXPECT_EQ(child.GetPosition(Zo::IO::kPositionTypeEnd), -50);
    child.Close();
    parent->Release();
}
