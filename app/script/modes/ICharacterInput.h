#pragma once
// What takes the characters typed while the application has focus: the mode manager's text-
// input listeners (the Flash UI while a movie's text field has the focus).

#include <cstdint>

class ICharacterInput
{
public:
    // A UTF-16 code unit; true when the listener used it.
    virtual bool OnChar(uint32_t character) = 0;

protected:
    ~ICharacterInput() = default;
};
