/*
 * Creates the tz::core file system before each test and destroys it afterwards, beside a scratch
 * folder whose path is kept in mFolder. The two file helpers use the C library instead of mFs, so
 * a test can prepare and inspect files independently of the file system it exercises.
 */
#pragma once
// A file system for a test, with a fresh temporary folder.

#include "platform/src/core/Allocator.h"
#include "platform/src/core/FileSystem.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class VfsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = mScratch.Path();
        ASSERT_FALSE(mFolder.empty());
        tz::core::FileSystemParams p;
        p.Init(0, tz::core::GetAllocator());
        mFs = tz::core::FileSystem::Create(p);
        ASSERT_NE(mFs, nullptr);
    }
    void TearDown() override
    {
        tz::core::FileSystem::Destroy();
    }
    // Returns the path even when the file couldn't be opened. Binary mode keeps line ends as
    // given.
    std::string MakeFile(const std::string& name, const std::string& contents)
    {
        const std::string path = mFolder + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(contents.data(), 1, contents.size(), f);
            std::fclose(f);
        }
        return path;
    }
    // A file that can't be opened reads as an empty string, just like an empty one.
    std::string ReadFile(const std::string& path)
    {
        std::string out;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[256];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                out.append(buffer, n);
            std::fclose(f);
        }
        return out;
    }

    Zo::Test::ScratchDirectory mScratch; // the test's files, removed with the fixture
    std::string mFolder;
    tz::core::FileSystem* mFs = nullptr;
};
