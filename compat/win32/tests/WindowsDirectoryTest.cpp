/*
 * Checks that GetWindowsDirectoryW returns 0 while no directory is set, and otherwise the length
 * written or the size needed.
 */
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <string>

TEST(WindowsDirectory, UnknownUntilSetAndSizedLikeWin32)
{
    Win32SetWindowsDirectory(nullptr);
    char16_t buffer[16] = {u'x'};
    EXPECT_EQ(GetWindowsDirectoryW(buffer, 16), 0u);
    EXPECT_EQ(buffer[0], u'x');
    Win32SetWindowsDirectory(u"C:\\Windows");
    EXPECT_EQ(GetWindowsDirectoryW(buffer, 16), 10u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Windows");
    // One unit too short: the path's ten characters leave no room for the terminator.
    char16_t small[10] = {};
    EXPECT_EQ(GetWindowsDirectoryW(small, 10), 11u); // the size needed, terminator included
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(GetWindowsDirectoryW(nullptr, 0), 11u);
    Win32SetWindowsDirectory(u"");
    EXPECT_EQ(GetWindowsDirectoryW(buffer, 16), 0u);
}
