// Fuzz target: an arbitrary block read as audio event messages. The first byte gives the number
// of messages the block claims to hold; every message is walked record by record, and every
// record id is looked up and read through the typed getters.
#include "audio/game/layer/EventBuffer.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    Audio::EventBuffer buffer;
    buffer.Assign(data + 1, uint32_t(size - 1), data[0]);
    while (buffer.NextEvent())
    {
        Audio::EventView& view = buffer.View();
        if (view.mNextMessage > buffer.Data() + buffer.UsedSize())
            __builtin_trap();
        uint32_t cursor = 0, id = 0, type = 0, length = 0;
        while (const uint8_t* record = view.NextRecord(cursor, &id, &type, &length))
        {
            if (record + length > view.mNextMessage || cursor > view.mSize)
                __builtin_trap();
            float f;
            int32_t i;
            uintptr_t w;
            uint32_t words[9];
            char text[64];
            uint32_t capacity = sizeof(text);
            view.GetFloat(id, f);
            view.GetInt(id, i);
            view.GetWord(id, w);
            view.GetVector(id, words);
            view.GetMatrix(id, words);
            view.GetKey(id, words);
            if (const char* s = view.GetString(id))
                (void)std::strlen(s);
            if (const char16_t* s = view.GetWideString(id))
                while (*s)
                    ++s;
            view.CopyString(id, text, &capacity);
            uint32_t blob = 0;
            view.GetBlob(id, blob);
            view.SetInt(id, 1);
            view.Remove(id);
        }
    }
    return 0;
}
