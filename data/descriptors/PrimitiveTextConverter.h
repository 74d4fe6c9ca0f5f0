#pragma once
// Text conversion of the primitive field types ("int", "unsigned", "float", "bool", "char*",
// "cOVVector2"), found by type id in the registry's converter map. Numbers are read and written
// by the core's locale-independent routines.

#include <cstddef>
#include <cstdint>

namespace OV {

class PrimitiveTextConverter
{
public:
    virtual ~PrimitiveTextConverter() = default;
    // Writes the value as text into output; false, writing nothing, when it does not fit
    // in capacity bytes (terminator included).
    virtual bool ToText(char* output, size_t capacity, const void* value) const = 0;
    // Reads text into the value. Numbers that are not numbers read as 0.
    virtual bool FromText(void* value, const char* text) const = 0;
};

// A 32-bit integer. Text outside [minimum, maximum] saturates to the nearer bound; a negative
// number of an unsigned type is stored as its two's complement, as the C library's atoi does.
class IntegerTextConverter final : public PrimitiveTextConverter
{
public:
    constexpr IntegerTextConverter(int64_t minimum, int64_t maximum) : mMin(minimum), mMax(maximum) {}
    bool ToText(char* output, size_t capacity, const void* value) const override;
    bool FromText(void* value, const char* text) const override;

private:
    int64_t mMin, mMax;
};

// A 32-bit float, written with six decimals.
class FloatTextConverter final : public PrimitiveTextConverter
{
public:
    bool ToText(char* output, size_t capacity, const void* value) const override;
    bool FromText(void* value, const char* text) const override;
};

// A bool byte: "true" or "false"; reading takes "true" in any case as 1, anything else as 0.
class BoolTextConverter final : public PrimitiveTextConverter
{
public:
    bool ToText(char* output, size_t capacity, const void* value) const override;
    bool FromText(void* value, const char* text) const override;
};

// A "char*" field: the value is an arena slot. Reading stores a new arena text in the slot
// (false, the slot unchanged, when the arena is full); the text it held before is left to the
// record's owner, who releases the record's texts.
class TextTextConverter final : public PrimitiveTextConverter
{
public:
    bool ToText(char* output, size_t capacity, const void* value) const override;
    bool FromText(void* value, const char* text) const override;
};

// Two floats written "%f, %f" and read as "x, y"; a float that is not there keeps its value.
class Vector2TextConverter final : public PrimitiveTextConverter
{
public:
    bool ToText(char* output, size_t capacity, const void* value) const override;
    bool FromText(void* value, const char* text) const override;
};

} // namespace OV
