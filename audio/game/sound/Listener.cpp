/*
 * Computes three listener positions from the camera frame and hands them to the audio system with
 * one shared orientation. Load turns the configuration of the current id into mode flags, an
 * offset and curves; SetMode and a matching reload message run it again. Update picks its path by
 * those flags, then compares the result with the last one sent before it sends a message and sets
 * the listeners.
 */
#include "audio/game/sound/Listener.h"

#include "audio/game/sound/AudioOptions.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PropertyList.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cmath>
#include <cstring>

namespace Sound
{

namespace
{

bool Finite(const float v[3])
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

} // namespace

Listener::~Listener()
{
    Stop();
}

int32_t Listener::Release()
{
    // The last reference, or a release with none taken, goes on to the delete below.
    if (mRefCount >= 2)
        return --mRefCount;
    mRefCount = 1; // a release during destruction deletes nothing twice
    delete this;
    return 0;
}

void Listener::Start()
{
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        mRegistered = server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kResourceReloadedMessage);
    Load();
}

void Listener::Stop()
{
    if (!mRegistered)
        return;
    // Cleared before the server is asked, so a repeated Stop, such as the destructor's after an
    // explicit one, does nothing.
    mRegistered = false;
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->RemoveHandler(this, kResourceReloadedMessage, Zo::Messaging::kPriorityAny);
}

void Listener::Load()
{
    ++mLoadCount;
    // Back to defaults before the early returns: without a configuration the listener sits at the
    // camera with no offset. The curves keep their old contents, but the cleared flags keep Update
    // from using them.
    mOffset[0] = mOffset[1] = mOffset[2] = 0.0f;
    mFixed = mFocusMode = mThirdPoint = false;
    if (mId == 0)
        return;
    Audio::IPropertyList* list = nullptr;
    if (!mSystem.LoadPropertyList(mId, kConfigurationGroup, list) || list == nullptr)
        return;
    list->GetBool(kFixed, mFixed);
    uint32_t count = 0;
    const float* values = nullptr;
    // Only an array of exactly three floats fits mOffset; another count leaves the offset at zero.
    if (list->GetFloatArray(kOffset, count, values) && count == 3)
        std::memcpy(mOffset, values, sizeof(mOffset));
    mOffsetWeight.LoadFromProperty(list, kOffsetWeight);
    const bool fiveOne = GetSpeakerModeOption() == 5;
    mFocusMode = !mFixed && list->HasValue(kApproach);
    // The five-one curve is taken only when the speaker option is 5 and the list has it; otherwise
    // the ordinary one serves.
    if (mFocusMode)
        mApproach.LoadFromProperty(list, fiveOne && list->HasValue(kApproachFiveOne) ? kApproachFiveOne : kApproach);
    mThirdPoint = !mFixed && list->HasValue(kThirdPoint);
    if (mThirdPoint)
        mThirdCurve.LoadFromProperty(list, fiveOne && list->HasValue(kThirdPointFiveOne) ? kThirdPointFiveOne
                                                                                         : kThirdPoint);
    list->Release();
}

bool Listener::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId == kResourceReloadedMessage && mId != 0)
    {
        // Messages of another type, or for another configuration id, cause no load.
        const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
        if (basic && basic->GetUInt32(2) == mId)
            Load();
    }
    return true;
}

void Listener::SetMode(uint32_t id)
{
    mPreviousId = mId;
    mId = id;
    Load();
}

void Listener::Update(const float P[3], const float U[3], const float F[3], const float R[3], const float* focus)
{
    float L[3], C[3], T[3];
    auto addOffset = [&](float out[3], float weight) {
        // The offset is given in camera axes: its components run along right, up and forward.
        for (int i = 0; i < 3; ++i)
            out[i] += weight * (mOffset[0] * R[i] + mOffset[1] * U[i] + mOffset[2] * F[i]);
    };
    if (mFixed)
    {
        // Here the offset is a position in itself. The camera position is not read, though the
        // orientation still comes from the camera.
        for (int i = 0; i < 3; ++i)
            L[i] = C[i] = T[i] = mOffset[i];
    }
    else
    {
        if (!Finite(P))
            return;
        std::memcpy(C, P, sizeof(C));
        if (!mFocusMode)
        {
            std::memcpy(L, P, sizeof(L));
            addOffset(L, 1.0f);
            std::memcpy(T, L, sizeof(T));
        }
        else
        {
            if (focus == nullptr || !Finite(focus))
                return;
            // These starting values stand when camera and focus coincide, where there is no
            // distance to evaluate.
            std::memcpy(L, focus, sizeof(L));
            std::memcpy(T, P, sizeof(T));
            if (P[0] != focus[0] || P[1] != focus[1] || P[2] != focus[2])
            {
                const float d = std::sqrt((P[0] - focus[0]) * (P[0] - focus[0]) + (P[1] - focus[1]) * (P[1] - focus[1]) +
                                          (P[2] - focus[2]) * (P[2] - focus[2]));
                const float moved = mApproach.Evaluate(d);
                // The move runs along F, not along the line from focus to camera. With the focus
                // at the origin, F = (0, 0, 1) and a curve value of 4, the listener lands at (0,
                // 0, 4).
                for (int i = 0; i < 3; ++i)
                    L[i] = focus[i] + F[i] * moved;
                float a = 0.0f, b = 0.0f;
                mApproach.GetFirstX(a);
                mApproach.GetLastX(b);
                // Equal ends would divide by zero below, so offset and third point are then left
                // out.
                if (a != b)
                {
                    // Places the distance within the approach curve's range: with ends 5 and 25, a
                    // distance of 10 gives 0.25. Distances outside are held at 0 or 1.
                    float x = (d - a) / (b - a);
                    x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
                    addOffset(L, mOffsetWeight.Evaluate(x));
                    if (mThirdPoint && mThirdCurve.SegmentCount() > 0)
                    {
                        float v[3] = {P[0] - L[0], P[1] - L[1], P[2] - L[2]};
                        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                        const float along = mThirdCurve.Evaluate(d);
                        // The third point lies the curve's distance from the listener towards the
                        // camera, or on the listener when the two coincide.
                        for (int i = 0; i < 3; ++i)
                            T[i] = L[i] + (length > 0.0f ? v[i] / length : 0.0f) * along;
                    }
                }
            }
        }
    }
    // Listener 0 is never sent at the exact origin; it is shifted slightly along x instead.
    if (L[0] == 0.0f && L[1] == 0.0f && L[2] == 0.0f)
        L[0] = 0.01f;
    // The transposed orientation: columns R, U, F.
    const float orientation[9] = {R[0], U[0], F[0], R[1], U[1], F[1], R[2], U[2], F[2]};
    if (mSentOnce && std::memcmp(L, mLastPosition, sizeof(L)) == 0 &&
        std::memcmp(orientation, mLastOrientation, sizeof(orientation)) == 0)
        return;
    mSentOnce = true;
    std::memcpy(mLastPosition, L, sizeof(L));
    std::memcpy(mLastOrientation, orientation, sizeof(orientation));
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
    {
        auto* moved = new cListenerMovedMessage;
        // This reference keeps the message alive through Send and is given back right after it.
        moved->AddRef();
        std::memcpy(moved->mPosition, L, sizeof(L));
        std::memcpy(moved->mOrientation, orientation, sizeof(orientation));
        server->Send(cListenerMovedMessage::kId, moved);
        moved->Release();
    }
    mSystem.SetListener(0, L, orientation);
    mSystem.SetListener(1, C, orientation);
    mSystem.SetListener(2, T, orientation);
}

} // namespace Sound
