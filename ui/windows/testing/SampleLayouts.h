#pragma once
// The sample data's own layouts for tests: a layout source of data/default/UI/Layouts compiled
// into a layout test environment as the UI package does.

#include "ui/windows/layouts/LayoutXmlCompiler.h"
#include "ui/windows/testing/LayoutTestEnvironment.h"

#include "app/script/xml/TokenIOContext.h"
#include "app/script/xml/TokenStream.h"
#include "testing/paths/TestPaths.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace UIWindowsTesting {

// Layout XML text compiled into the environment under the instance.
inline void AddLayoutXml(cLayoutTestEnvironment& env, std::string text, uint32_t instance)
{
    Zo::IO::MemoryStream stream(text.data(), uint32_t(text.size()), true, false);
    stream.AddRef();
    Zo::Xml::cTokenIOContext context;
    Zo::Xml::cXmlToken* tokens = nullptr;
    std::vector<uint8_t> compiled;
    std::string message;
    ASSERT_TRUE(Zo::Xml::ReadTokenStream(&stream, tokens, Zo::Xml::kTokenReadSkipBlankText, context));
    ASSERT_TRUE(Zo::AxlWin::CompileLayoutXml(tokens, compiled, &message)) << message;
    env.AddLayout(instance, std::move(compiled));
}

// The text of a layout source of the sample data, "<file>.xml".
inline std::string SampleLayoutText(const std::string& file)
{
    const std::string path = QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/UI/Layouts/" + file + ".xml";
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << path;
    return text;
}

// A layout of the sample data compiled into the environment under the file name's id, or the
// id a "<name>.0x<hex>" file name ends with.
inline void AddSampleLayout(cLayoutTestEnvironment& env, const std::string& file)
{
    uint32_t instance = 0;
    if (const size_t dot = file.rfind(".0x"); dot != std::string::npos)
        instance = uint32_t(std::stoul(file.substr(dot + 3), nullptr, 16));
    else
        instance = Zo::HashKeyName(std::u16string(file.begin(), file.end()));
    AddLayoutXml(env, SampleLayoutText(file), instance);
}

} // namespace UIWindowsTesting
