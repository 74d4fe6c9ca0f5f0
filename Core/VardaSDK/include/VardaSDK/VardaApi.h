#pragma once
// VardaApi: the common base of the API objects the hub holds in its slots. It follows user
// 0's state (listening in that state's second tier) and takes each new state as its own.

#include "Core/VardaSDK/include/VardaSDK/StateObject.h"

namespace Varda {

class VardaHub;

class VardaApi : public StateObject, protected VardaStateEventHandler
{
public:
    explicit VardaApi(VardaHub& hub);
    ~VardaApi() override;

    // Called once the hub has stored the API in its slot.
    virtual void onAddedToHub() {}
    VardaHub& getHub() const { return mHub; }
    // The base forms only set the API's state to 0, respectively 1 (user 0, reason 0).
    virtual void deactivate() { setState(0, 0, 0); }
    virtual void reactivate() { setState(1, 0, 0); }

protected:
    void onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override;

private:
    VardaHub& mHub;
};

} // namespace Varda
