/*
 * Turns the line list of patch.info into a cPatchInfo and back. Read loads the file within its
 * size limit and hands the text to Parse; Write passes the text of Format to the replacing writer.
 * The first four lines are known by position alone, so both directions must keep empty ones.
 */
#include "app/shell/patch/PatchInfoFile.h"

#include "app/shell/patch/PatchFiles.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"

#include <cstdint>

namespace PatchInfoFile {

namespace {

// Valid UTF-8 without control characters (tab included: paths never hold one here).
bool IsPlainText(std::string_view line)
{
    // The cast matters where char is signed: bytes of a multi-byte character would be negative and
    // look like control characters.
    for (char c : line)
        if (uint8_t(c) < 0x20 || c == 0x7F)
            return false;
    // The converted text is thrown away; the conversion serves only as the UTF-8 test.
    std::u16string wide;
    return Zo::IO::PathFromNative(line, wide);
}

} // namespace

bool Parse(std::string_view text, cPatchInfo& info, std::string& error)
{
    info = cPatchInfo();
    std::vector<std::string> lines;
    size_t start = 0;
    // A final LF adds no empty line, and a last line without LF is still taken.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool ended = end != std::string_view::npos;
        if (!ended)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // The CR has to go before IsPlainText, which would refuse it.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > kMaxLine) {
            error = "line " + std::to_string(lines.size() + 1) + " is too long";
            return false;
        }
        if (!IsPlainText(line)) {
            error = "line " + std::to_string(lines.size() + 1) + " holds control characters or is not UTF-8";
            return false;
        }
        lines.emplace_back(line);
        start = end + 1;
    }
    // Empty lines count here: a log path followed by three empty lines is a complete list.
    if (lines.size() < 4) {
        error = "the list ends before line 4";
        return false;
    }
    if (lines[0].empty()) {
        error = "the log path (line 1) is empty";
        return false;
    }
    info.mLogPath = lines[0];
    info.mInstallFolder = lines[1];
    info.mBinaryStaging = lines[2];
    info.mDataFolder = lines[3];
    if (!info.mDataFolder.empty()) {
        for (size_t i = 4; i < lines.size(); ++i)
            if (!lines[i].empty())
                info.mDataStaging.push_back(lines[i]);
    }
    return true;
}

std::string Format(const cPatchInfo& info)
{
    std::string text;
    // All four are written even when empty; leaving one out would shift the later ones into the
    // wrong field.
    for (const std::string* line : {&info.mLogPath, &info.mInstallFolder, &info.mBinaryStaging, &info.mDataFolder})
        text += *line + "\r\n";
    if (!info.mDataFolder.empty())
        for (const std::string& line : info.mDataStaging)
            text += line + "\r\n";
    return text;
}

bool Write(const std::string& path, const cPatchInfo& info)
{
    return PatchFiles::WriteFileReplacing(path, Format(info));
}

bool Read(const std::string& path, cPatchInfo& info, std::string& error)
{
    std::string text;
    if (!PatchFiles::ReadSmallFile(path, kMaxFile, text)) {
        error = "cannot read " + path;
        return false;
    }
    return Parse(text, info, error);
}

} // namespace PatchInfoFile
