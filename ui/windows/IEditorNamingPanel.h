#pragma once
// The editor's naming panel as the editor screen reaches it: opened with its two arguments and
// an answer that is told (with button 0) once the panel has closed; it then reports whether it
// was cancelled and its two results. Its maker holds it and lets it go with Release (also from
// inside the answer). Main thread only.

#include <cstdint>

class IMessageBoxAnswer;

class IEditorNamingPanel
{
public:
    // False when the panel could not be put up (its answer is then never told).
    virtual bool Open(int32_t first, int32_t second, IMessageBoxAnswer* answer) = 0;
    virtual bool IsCancelled() = 0;
    // The two results (-1 where nothing was chosen).
    virtual int32_t GetWindowResult() = 0;
    virtual int32_t GetValueResult() = 0;
    virtual void Release() = 0;

protected:
    ~IEditorNamingPanel() = default;
};
