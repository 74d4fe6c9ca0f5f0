#pragma once
// The COLLADA tests' outside checks: every document is validated against the COLLADA 1.4.1
// schema by opencolladavalidator and by xmllint, and loaded by pycollada, whose reading
// (joint names, per-vertex influences, triangle counts, joint nodes, materials, images) the
// tests compare with their fixtures.

#include "bake/export/collada/ColladaExporter.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace ColladaTest {

inline const char* kSchema = "/usr/lib/opencollada/collada_schema_1_4_1.xsd";

struct CommandResult
{
    int mCode = -1;
    std::string mOutput;
};

inline CommandResult Run(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.mOutput.append(buffer, n);
    const int status = pclose(pipe);
    result.mCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// The test run's folder under the system's temporary folder, removed when the run ends.
inline const std::filesystem::path& RunFolder()
{
    struct Folder
    {
        std::filesystem::path mPath = Zo::Test::ProcessScratchDirectory() / "qm_collada";
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(mPath, ignored);
        }
    };
    static const Folder folder;
    return folder.mPath;
}

// A fresh folder in the run's folder.
inline std::string MakeFolder(const char* name)
{
    const std::filesystem::path folder = RunFolder() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The exporter's document written to the path through a file stream; its text.
inline std::string WriteToFile(const BakeExport::cColladaExporter& exporter, const std::string& path)
{
    auto* stream = new Zo::IO::FileStream(path.c_str());
    stream->AddRef();
    EXPECT_TRUE(stream->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways));
    EXPECT_TRUE(exporter.WriteDocument(stream));
    stream->Close();
    stream->Release();
    return ReadFile(path);
}

// The COLLADA tests' data folder (another library's tests that use these checks name it).
inline std::string TestData(const char* file)
{
#ifdef QM_COLLADA_TEST_DATA
    const char* data = QM_COLLADA_TEST_DATA;
#else
    const char* data = std::getenv("QM_TEST_DATA");
#endif
    return std::string(data ? data : ".") + "/" + file;
}

// Both schema validators accept the document (xmllint finds the XML namespace's schema through
// the test data's catalog); the first validator's notes on unresolved references are returned.
inline std::string ExpectSchemaValid(const std::string& path)
{
    const CommandResult validator = Run("opencolladavalidator " + Quoted(path));
    EXPECT_EQ(validator.mCode, 0) << validator.mOutput;
    EXPECT_NE(validator.mOutput.find("is valid against the COLLADA 1.4.1 schema"), std::string::npos)
        << validator.mOutput;
    const CommandResult xmllint = Run("XML_CATALOG_FILES=" + Quoted(TestData("catalog.xml")) +
                                      " xmllint --nonet --noout --schema " + kSchema + " " + Quoted(path));
    EXPECT_EQ(xmllint.mCode, 0) << xmllint.mOutput;
    std::string notes;
    std::istringstream lines(validator.mOutput);
    for (std::string line; std::getline(lines, line);)
        if (line.find("rror") != std::string::npos)
            notes += line + "\n";
    return notes;
}

// Valid, and every reference resolves.
inline void ExpectValidDocument(const std::string& path)
{
    EXPECT_EQ(ExpectSchemaValid(path), "");
}

// pycollada's reading of the document: line name -> rest of the line; empty when it fails.
inline std::map<std::string, std::string> PyColladaSummary(const std::string& path)
{
    const std::string script = TestData("collada_summary.py");
    const CommandResult run = Run("/usr/bin/python3 " + Quoted(script) + " " + Quoted(path));
    std::map<std::string, std::string> lines;
    EXPECT_EQ(run.mCode, 0) << run.mOutput;
    if (run.mCode != 0)
        return lines;
    std::istringstream in(run.mOutput);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t space = line.find(' ');
        lines[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return lines;
}

// The text between the first start and the end after it, both excluded; "" when absent.
inline std::string Between(const std::string& text, const std::string& start, const std::string& end)
{
    const size_t a = text.find(start);
    if (a == std::string::npos)
        return "";
    const size_t b = text.find(end, a + start.size());
    return b == std::string::npos ? "" : text.substr(a + start.size(), b - a - start.size());
}

inline size_t Count(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

inline Matrix4 Translation(float x, float y, float z)
{
    Matrix4 m;
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

// A fixed stamp for the asset's dates: 2026-12-28T17:05:09Z.
inline DateTime Stamp()
{
    DateTime when;
    when.SetFields(2026, 12, 28, 17, 5, 9);
    return when;
}

// One vertex, one joint "root0" at (1, 2, 3), no materials.
inline BakeExport::cColladaExporter OneVertex()
{
    BakeExport::cColladaExporter e;
    e.mName = u"one";
    e.mTimeStamp = Stamp();
    e.mPositions = {{1, 2, 3}};
    e.mNormals = {{0, 0, 1}};
    e.mTexCoords = {{0.5f, 0.25f}};
    e.mTangents = {{1, 0, 0}};
    e.mBitangents = {{0, 1, 0}};
    e.mInfluenceJoints = {{0, -1, -1, -1}};
    e.mInfluenceWeights = {{1, 0, 0, 0}};
    e.mJointNames = {"root"};
    e.mJointParents = {-1};
    e.mJointWorld = {Translation(1, 2, 3)};
    e.mJointLocal = {Translation(1, 2, 3)};
    e.ComputeJointMatrices();
    return e;
}

} // namespace ColladaTest
