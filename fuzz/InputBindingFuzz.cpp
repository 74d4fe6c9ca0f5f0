// Fuzz target: input-binding texts. The whole input is one binding text, parsed for
// "Windows" with an explicit length; then the table is sorted and queried.
#include "Core/AxlKernel/input/BindingTable.h"
#include "Core/AxlKernel/input/BindingText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 8192)
        return 0;
    Zo::Input::BindingTable table;
    Zo::Input::BindingParseError error;
    const int32_t added =
        Zo::Input::ParseBindingText(table, reinterpret_cast<const char*>(data), uint32_t(size), "Windows", &error);
    // Bindings added before an error stay; the count never exceeds the table.
    if (added > int32_t(table.GetBindings().size()) || (added < 0 && error.mLine <= 0))
        std::abort();
    for (const Zo::Input::Binding& binding : table.GetBindings())
    {
        uint16_t value = 0;
        uint32_t extra = 0;
        table.FindBinding(Zo::Input::BindingQuery{binding.mInputId, binding.mValue}, &value, &extra);
        table.FindContinuousBinding(Zo::Input::BindingQuery{binding.mInputId, 0}, &value);
    }
    for (const Zo::Input::Chord& chord : table.GetChords())
        table.IsChordDown(chord.mId, nullptr, 0);
    return 0;
}
