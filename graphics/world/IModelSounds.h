#pragma once
// The looping sounds of models, as the model manager reaches them: the sound system registers
// one IModelSounds while it runs, and the model manager tells it of models that appear, move,
// go and change their activity. A model names its sound with the unsigned property 0x04A5B8D2
// of its property list.

#include <cstdint>

class cPropertyList;

namespace Sound
{

// A model as the sound system reads it.
class ISoundModel
{
public:
    virtual const cPropertyList* GetPropertyList() const = 0;
    virtual void GetPosition(float out[3]) const = 0;

protected:
    ~ISoundModel() = default;
};

class IModelSounds
{
public:
    static constexpr uint32_t kSoundProperty = 0x04A5B8D2;

    virtual void AddModel(ISoundModel* model) = 0;
    virtual void RemoveModel(ISoundModel* model) = 0;
    virtual void UpdateModel(ISoundModel* model) = 0;
    virtual void SetModelActive(ISoundModel* model, bool active) = 0;

protected:
    ~IModelSounds() = default;
};

// The registration the model manager reads: the sound system's model sounds, or null.
inline IModelSounds*& RegisteredModelSounds()
{
    static IModelSounds* sounds = nullptr;
    return sounds;
}

} // namespace Sound
