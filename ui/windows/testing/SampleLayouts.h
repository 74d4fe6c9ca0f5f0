#pragma once
// The sample data's own layouts for tests: a layout source of data/default/UI/Layouts compiled
// into a layout test environment as the UI package does.

#include "ui/windows/core/LayoutXmlCompiler.h"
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

// A layout of the sample data: <name>.xml compiled into the environment under the name's id,
// or the id a "<name>.0x<hex>" file name ends with.
inline void AddSampleLayout(cLayoutTestEnvironment& env, const std::string& file)
{
    const std::string path = QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/UI/Layouts/" + file + ".xml";
    std::ifstream in(path, std::ios::binary);
    std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << path;
    Zo::IO::MemoryStream stream(text.data(), uint32_t(text.size()), true, false);
    stream.AddRef();
    Zo::Xml::cTokenIOContext context;
    Zo::Xml::cXmlToken* tokens = nullptr;
    std::vector<uint8_t> compiled;
    std::string message;
    ASSERT_TRUE(Zo::Xml::ReadTokenStream(&stream, tokens, Zo::Xml::kTokenReadSkipBlankText, context));
    ASSERT_TRUE(Zo::AxlWin::CompileLayoutXml(tokens, compiled, &message)) << message;
    uint32_t instance = 0;
    if (const size_t dot = file.rfind(".0x"); dot != std::string::npos)
        instance = uint32_t(std::stoul(file.substr(dot + 3), nullptr, 16));
    else
        instance = Zo::HashKeyName(std::u16string(file.begin(), file.end()));
    env.AddLayout(instance, std::move(compiled));
}

} // namespace UIWindowsTesting
