/*
 * Converts between the kit's FlashValue and plain C++ types, in both directions. The argument
 * readers go through FlashArgument, so a missing argument fails their kind checks and ends as 0 or
 * empty text instead of being read out of bounds. The array setters share one pattern: check the
 * kind, size the array, then set the elements in order. The clip setters return early on an
 * undefined or null clip and otherwise hand the kit one finished structure or matrix.
 */
#include "ui/flash/host/FlashValueHelpers.h"

#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"

#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/StringDetokenizer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cmath>
#include <limits>

const FlashValue& FlashArgument(const FlashValue* arguments, uint32_t count, uint32_t index)
{
    // Static, so the returned reference stays valid after the call; a reference to a real argument
    // lives only as long as the caller's array.
    static const FlashValue kUndefined;
    return arguments && index < count ? arguments[index] : kUndefined;
}

int32_t FlashNumberToInt(double value, eFlashRounding rounding)
{
    if (std::isnan(value))
        return 0;
    // Rounding comes before the range checks, so the final cast only sees a whole number strictly
    // inside the range. 2.5 gives 3 with kNearest and 2 with kTruncate, -2.5 gives -3 and -2, and
    // an infinity saturates like any other large value.
    const double whole = rounding == eFlashRounding::kNearest ? std::round(value) : std::trunc(value);
    if (whole >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (whole <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(whole);
}

int32_t FlashArgumentInt(const FlashValue* arguments, uint32_t count, uint32_t index, eFlashRounding rounding)
{
    const FlashValue& argument = FlashArgument(arguments, count, index);
    return argument.IsNumber() ? FlashNumberToInt(argument.GetNumber(), rounding) : 0;
}

std::string FlashArgumentText(const FlashValue* arguments, uint32_t count, uint32_t index)
{
    const FlashValue& argument = FlashArgument(arguments, count, index);
    // A null pointer becomes empty text here, since building a std::string from null is undefined.
    if (argument.IsString())
        return argument.GetString() ? argument.GetString() : "";
    if (argument.IsStringW())
        return ConvertToString8(argument.GetStringW());
    return {};
}

namespace {

// The kind test comes first, so nothing but an array is resized. values is not read when count is
// 0; otherwise it must hold count elements. make turns one T into a FlashValue.
template <typename T, typename Make>
bool FillArray(const FlashValue& array, const T* values, uint32_t count, Make make)
{
    if (array.GetKind() != FlashKit::kValueArray || !array.SetArraySize(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        array.SetElement(i, make(values[i]));
    return true;
}

} // namespace

bool FlashSetNumberArray(const FlashValue& array, const double* values, uint32_t count)
{
    return FillArray(array, values, count, [](double value) { return FlashValue(value); });
}

bool FlashSetIntArray(const FlashValue& array, const int32_t* values, uint32_t count)
{
    // A double holds every 32-bit integer exactly, so the conversion loses nothing.
    return FillArray(array, values, count, [](int32_t value) { return FlashValue(double(value)); });
}

bool FlashSetBoolArray(const FlashValue& array, const bool* values, uint32_t count)
{
    return FillArray(array, values, count, [](bool value) { return FlashValue(value); });
}

bool FlashSetStringArray(const FlashValue& array, const std::vector<std::u16string>& values)
{
    if (array.GetKind() != FlashKit::kValueArray || !array.SetArraySize(uint32_t(values.size())))
        return false;
    for (uint32_t i = 0; i < values.size(); ++i)
    {
        const std::string text = ConvertToString8FromString16(values[i]);
        array.SetElement(i, FlashValue(text.c_str()));
    }
    return true;
}

bool FlashSetLocalizedIntArray(const FlashValue& array, const int32_t* values, uint32_t count, const char* tokenName,
                               uint32_t table, uint32_t stringId)
{
    // Null values leave texts empty, so the array is then sized to 0 whatever count says.
    std::vector<std::u16string> texts;
    const uint32_t tokenId = Zo::StdC::FNV1HashString8NoCase(tokenName ? tokenName : "");
    cStringDetokenizer detokenizer;
    // One look-up of the string serves every element.
    cLocalizedAssetString text;
    text.Set(table, stringId);
    const char16_t* source = text.GetSourceText() ? text.GetSourceText() : u"";
    for (uint32_t i = 0; values && i < count; ++i)
    {
        const cStringDetokenizer::Override value{tokenId, ConvertToString16(std::to_string(values[i]).c_str())};
        detokenizer.SetOverrides(&value, 1);
        std::u16string shown;
        detokenizer.DetokenizeToString(source, shown);
        // The override was given by the address of this pass's local, so it is withdrawn before
        // that local goes out of scope.
        detokenizer.SetOverrides(nullptr, 0);
        texts.push_back(std::move(shown));
    }
    return FlashSetStringArray(array, texts);
}

void FlashSetColorAdd(FlashValue clip, uint32_t argb)
{
    if (clip.IsUndefined() || clip.IsNull())
        return;
    // The bytes go in as 0 to 255, not as fractions: 0x80FF4000 adds red 255, green 64, blue 0 and
    // alpha 128.
    FlashKit::cColorTransform transform;
    transform.mAdd[0] = float((argb >> 16) & 0xFFu);
    transform.mAdd[1] = float((argb >> 8) & 0xFFu);
    transform.mAdd[2] = float(argb & 0xFFu);
    transform.mAdd[3] = float(argb >> 24);
    clip.SetColorTransform(transform);
}

void FlashSetVisible(FlashValue clip, bool visible)
{
    // Reading the whole display information and writing it back leaves the other fields unchanged;
    // if the read fails, nothing is written.
    FlashKit::cDisplayInfo info;
    if (clip.IsUndefined() || clip.IsNull() || !clip.GetDisplayInfo(info))
        return;
    info.mVisible = visible;
    clip.SetDisplayInfo(info);
}

void FlashSetPosition(FlashValue clip, double x, double y)
{
    FlashKit::cDisplayInfo info;
    if (clip.IsUndefined() || clip.IsNull() || !clip.GetDisplayInfo(info))
        return;
    info.mX = x;
    info.mY = y;
    clip.SetDisplayInfo(info);
}

void FlashSet3DTransform(FlashValue clip, const float position[3], const float rotationDegrees[3], float scale)
{
    if (clip.IsUndefined() || clip.IsNull())
        return;
    constexpr float kRadiansPerDegree = 0.017453292f;
    const float angles[3] = {rotationDegrees[0] * kRadiansPerDegree, rotationDegrees[1] * kRadiansPerDegree,
                             rotationDegrees[2] * kRadiansPerDegree};
    Matrix3 rotation;
    Matrix3FromEulerAngles(rotation, angles);
    Transform transform;
    transform.SetRotation(rotation);
    transform.SetScale(0.05f * scale);
    transform.SetPosition(position);
    Matrix4 matrix;
    transform.ToMatrix4(matrix);
    // Elements 12 to 14 are the translation; the rotation and scale rows keep their values. The
    // renderer's Camera puts the inverse factor on the view: a position of 3 becomes 60 here, and
    // 60 * 0.05 is 3 again there.
    for (int32_t i = 12; i < 15; ++i)
        matrix.m[i] *= 20.0f;
    clip.SetDisplayMatrix3D(matrix.m);
}

std::u16string FlashDecimalText(int64_t value)
{
    const std::string text = std::to_string(value);
    // Digits and the minus sign are ASCII, so widening each char to a char16_t gives the right
    // text.
    return std::u16string(text.begin(), text.end());
}
