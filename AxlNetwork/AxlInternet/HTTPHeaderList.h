#pragma once
// The headers of a request or a response, in sending or arrival order. Names compare
// without regard to ASCII case; a name may occur more than once.

#include <cstdint>
#include <string>
#include <vector>

struct HTTPHeader
{
    std::string mName;
    std::string mValue;
};

class HTTPHeaderList
{
public:
    // The value of the index-th (from 0) header named name; false when there is none.
    bool Find(const char* name, std::string& value, uint32_t index = 0) const;
    // The same for a header code's name.
    bool Find(int32_t code, std::string& value, uint32_t index = 0) const;
    // Appends a header; false for a null or empty name. A null value stays empty.
    bool Add(const char* name, const char* value);
    bool Add(const char* name, const std::string& value) { return Add(name, value.c_str()); }
    // Appends under a header code's name; false when the code has no name.
    bool Add(int32_t code, const char* value);
    // Removes the index-th header named name, keeping the order of the rest; false when
    // there is none or the name is empty.
    bool Remove(const char* name, uint32_t index = 0);
    bool Remove(int32_t code, uint32_t index = 0);

    void Clear() { mHeaders.clear(); }
    size_t Size() const { return mHeaders.size(); }
    const HTTPHeader& operator[](size_t i) const { return mHeaders[i]; }
    const std::vector<HTTPHeader>& Entries() const { return mHeaders; }

private:
    // The position of the index-th header named name, or the list's size.
    size_t Locate(const char* name, uint32_t index) const;

    std::vector<HTTPHeader> mHeaders;
};
