#pragma once
// ConsoleListener: what a console window offers the cheat manager. The manager writes every
// line of console output to each attached listener; Clear, SetVisible and ToggleVisible come
// from the "clear" command and the manager's show, hide and toggle requests. What a listener
// does with the channel is its own business. Reference counted: the manager holds one
// reference per attached listener.

#include <cstdint>

class ConsoleListener
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Zero-terminated 8-bit text, shown as it is (it carries its own line feeds).
    virtual void Write(const char* text) = 0;
    virtual void Clear() = 0;
    virtual void SetVisible(bool visible, int32_t channel) = 0;
    virtual void ToggleVisible(int32_t channel) = 0;
    // A notification from the manager (1: a modal window opened); ignored by default.
    virtual void Notify(int32_t value) { (void)value; }

protected:
    virtual ~ConsoleListener() = default;
};
