#pragma once
// An ordered log of the calls the fakes received, shared by all of them, so tests can check
// what happened and in which order ("graphics.fade 2 1.0", "platform.leave 2").

#include <algorithm>
#include <string>
#include <vector>

class cCallLog
{
public:
    void Add(std::string line) { mLines.push_back(std::move(line)); }
    const std::vector<std::string>& Lines() const { return mLines; }
    size_t Count(const std::string& line) const { return size_t(std::count(mLines.begin(), mLines.end(), line)); }
    // The index of the first line equal to line, or -1.
    int Index(const std::string& line) const
    {
        auto found = std::find(mLines.begin(), mLines.end(), line);
        return found == mLines.end() ? -1 : int(found - mLines.begin());
    }
    void Clear() { mLines.clear(); }
    // What follows the prefix in the last line that starts with it; "" when none does.
    std::string LastAfter(const std::string& prefix) const
    {
        for (auto line = mLines.rbegin(); line != mLines.rend(); ++line)
            if (line->rfind(prefix, 0) == 0)
                return line->substr(prefix.size());
        return {};
    }

private:
    std::vector<std::string> mLines;
};
