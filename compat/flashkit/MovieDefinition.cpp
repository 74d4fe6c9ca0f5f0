#include "compat/flashkit/MovieDefinition.h"

#include "Core/AxlKernel/text/NumberText.h"

#include <cmath>
#include <cstring>

namespace FlashKit {

namespace {

// The line's first word and the rest after one blank.
bool SplitWord(const std::string& text, std::string& word, std::string& rest)
{
    const size_t blank = text.find(' ');
    word = text.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    return !word.empty();
}

bool ReadCount(const std::string& word, uint32_t& out)
{
    if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const uint64_t value = Zo::StdC::StrtoU64(word.c_str(), nullptr, 10);
    if (value > UINT32_MAX)
        return false;
    out = uint32_t(value);
    return true;
}

bool ReadEdge(const std::string& word, float& out)
{
    if (word.empty() || word.size() > 32 || word.find_first_not_of("-0123456789.") != std::string::npos)
        return false;
    const char* end = nullptr;
    const double value = Zo::StdC::Atof(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(value) || std::fabs(value) > 1.0e7)
        return false;
    out = float(value);
    return true;
}

bool GoodName(const std::string& name)
{
    if (name.empty() || name.size() > cMovieDefinition::kMaxName)
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

} // namespace

bool cMovieDefinition::Parse(const char* bytes, size_t size, std::string* error)
{
    *this = cMovieDefinition{};
    const auto fail = [&](size_t line, const std::string& why) {
        *this = cMovieDefinition{};
        if (error)
            *error = line ? "line " + std::to_string(line) + ": " + why : why;
        return false;
    };
    if (!bytes || int64_t(size) > kMaxBytes)
        return fail(0, "not a movie of the headless kit (no text or too large)");
    size_t position = 0, lineNumber = 0;
    bool sawMagic = false;
    while (position < size)
    {
        const char* start = bytes + position;
        const void* feed = std::memchr(start, '\n', size - position);
        const size_t length = feed ? size_t(static_cast<const char*>(feed) - start) : size - position;
        position += length + (feed ? 1 : 0);
        ++lineNumber;
        std::string line(start, length);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find('\0') != std::string::npos)
            return fail(lineNumber, "a zero byte");
        if (!sawMagic)
        {
            if (line != kMagic)
                return fail(lineNumber, std::string("the first line is not \"") + kMagic + "\"");
            sawMagic = true;
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        std::string word, rest;
        SplitWord(line, word, rest);
        if (word == "function" || word == "variable" || word == "font")
        {
            if (!GoodName(rest))
                return fail(lineNumber, word + " without a good name");
            (word == "function" ? mFunctions : word == "variable" ? mVariables : mFonts).push_back(rest);
        }
        else if (word == "shape")
        {
            cShape shape;
            std::string edge[4], flags;
            for (std::string& text : edge)
            {
                std::string next;
                SplitWord(rest, text, next);
                rest = next;
            }
            std::string name;
            SplitWord(rest, flags, name);
            if (!ReadEdge(edge[0], shape.mLeft) || !ReadEdge(edge[1], shape.mTop) || !ReadEdge(edge[2], shape.mRight) ||
                !ReadEdge(edge[3], shape.mBottom))
                return fail(lineNumber, "a shape needs four numbers");
            if (shape.mRight < shape.mLeft || shape.mBottom < shape.mTop)
                return fail(lineNumber, "a shape's right or bottom edge lies before its left or top");
            if (flags.empty() || flags.find_first_not_of("vb-") != std::string::npos)
                return fail(lineNumber, "shape flags are \"v\", \"b\" or \"-\"");
            shape.mVisible = flags.find('v') != std::string::npos;
            shape.mButtonEvents = flags.find('b') != std::string::npos;
            if (!GoodName(name))
                return fail(lineNumber, "a shape without a good name");
            shape.mName = name;
            mShapes.push_back(shape);
        }
        else if (word == "text")
        {
            cMovieTextField field;
            if (!SplitWord(rest, field.mName, field.mImageSource) || !GoodName(field.mName) ||
                !GoodName(field.mImageSource))
                return fail(lineNumber, "a text field needs a name and a source");
            mTextFields.push_back(field);
        }
        else if (word == "export")
        {
            cMovieResource resource;
            std::string numbers[4];
            for (std::string& text : numbers)
            {
                std::string next;
                SplitWord(rest, text, next);
                rest = next;
            }
            if (!ReadCount(numbers[0], resource.mKind) || !ReadCount(numbers[1], resource.mUse) ||
                !ReadCount(numbers[2], resource.mWidth) || !ReadCount(numbers[3], resource.mHeight))
                return fail(lineNumber, "an export needs its kind, use, width and height");
            if (!GoodName(rest))
                return fail(lineNumber, "an export without a good name");
            resource.mName = rest;
            mExports.push_back(resource);
        }
        else
            return fail(lineNumber, "unknown item \"" + word.substr(0, 32) + "\"");
    }
    if (!sawMagic)
        return fail(0, "an empty movie");
    return true;
}

bool cMovieDefinition::Read(IFile& file, std::string* error)
{
    const int32_t available = file.BytesAvailable();
    if (available < 0 || available > kMaxBytes)
    {
        *this = cMovieDefinition{};
        if (error)
            *error = "the movie file is too large";
        return false;
    }
    std::string bytes(size_t(available), '\0');
    const int32_t read = available ? file.Read(bytes.data(), available) : 0;
    bytes.resize(size_t(read < 0 ? 0 : read));
    return Parse(bytes.data(), bytes.size(), error);
}

bool cMovieDefinition::HasFunction(const std::string& name) const
{
    for (const std::string& function : mFunctions)
        if (function == name)
            return true;
    return false;
}

bool cMovieDefinition::HasVariable(const std::string& name) const
{
    for (const std::string& variable : mVariables)
        if (variable == name)
            return true;
    return false;
}

const cMovieResource* cMovieDefinition::FindExport(const std::string& name) const
{
    for (const cMovieResource& resource : mExports)
        if (resource.mName == name)
            return &resource;
    return nullptr;
}

bool LoadMovieDefinition(IFileOpener& opener, const char* url, cMovieDefinition& out, std::string* error)
{
    out = cMovieDefinition{};
    IFile* file = url ? opener.OpenFile(url, kFileOpenRead) : nullptr;
    if (!file)
    {
        if (error)
            *error = std::string("no movie file ") + (url ? url : "(none)");
        return false;
    }
    const bool read = out.Read(*file, error);
    file->Release();
    return read;
}

} // namespace FlashKit
