#pragma once
// One queued or shown callout: its layout and property list key, the object told when it
// closes, the windows it highlights (the pointed-at one first), its box, target, arrow and
// the window that carries the manager's procedure, the point the arrow aims at, the last target
// centre and the arrow's direction, its text, and the optional function that names the target.
//
// Copies take their own references; destruction releases them.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <vector>

class cPropertyList;
class ICalloutBox;
class IUIWindow;

// Told when its callout closes.
class ICalloutCloseListener
{
public:
    virtual void OnCalloutClosed() = 0;

protected:
    ~ICalloutCloseListener() = default;
};

// Names the control id of the window a callout points at, from the callout's property list
// (null when the list could not be read); 0 when there is none.
using CalloutFindTarget = uint32_t (*)(cPropertyList* list);

struct CalloutRequest
{
    CalloutRequest() = default;
    CalloutRequest(const CalloutRequest& other);
    CalloutRequest& operator=(const CalloutRequest& other);
    ~CalloutRequest();

    // Releases the windows and the box and forgets them.
    void ReleaseWindows();
    void SetBox(ICalloutBox* box);
    void SetTarget(IUIWindow* window);
    void SetArrow(IUIWindow* window);
    void SetTargetWinProc(IUIWindow* window);
    void AddHighlight(IUIWindow* window);

    bool mShown = false;
    Zo::ResourceKey mKey{};
    ICalloutCloseListener* mpOnClose = nullptr;
    std::vector<IUIWindow*> mHighlightWindows;
    ICalloutBox* mpBox = nullptr;
    IUIWindow* mpTarget = nullptr;
    IUIWindow* mpArrow = nullptr;
    IUIWindow* mpTargetWinProc = nullptr;
    float mX = -1.0f;
    float mY = -1.0f;
    float mExtra = 0.0f;
    float mLastX = 0.0f;
    float mLastY = 0.0f;
    float mDirX = 0.0f;
    float mDirY = 0.0f;
    std::u16string mText;
    bool mHighlightDescendants = false;
    CalloutFindTarget mpFindTarget = nullptr;

private:
    void TakeReferences();
};
