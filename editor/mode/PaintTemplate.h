#pragma once
// cPaintTemplate: a paint the editor carries from one model to another. A template is made for
// the edited model's type from another model (a paint template item of the paint palette names
// one): it takes that model's three skin slots (colour, paint and the paint's seed word), and its
// id is the FNV-1 hash of that model's name. Applied to a model it gives it the slots, all three
// (slot -1) or one; a colour can be set into a slot of the template. The template keeps the model
// it paints (attached), as the editor's current template does for the edited creature.
//
// One plain reference count (the last Release deletes); main thread only.

#include "editor/mode/PaintScheme.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

class cEditorModel;

class cPaintTemplate : public Zo::RefCountTemplate<int32_t>
{
public:
    // All three slots.
    static constexpr int32_t kAllSlots = -1;
    static constexpr int32_t kSlotCount = 3;

    // A template for models of the type, with white slots and no paint.
    explicit cPaintTemplate(uint32_t modelType);
    cPaintTemplate(const cPaintTemplate&) = delete;
    cPaintTemplate& operator=(const cPaintTemplate&) = delete;

    // The id of a template made from a model of that name: FNV-1 over its 16-bit characters.
    static uint32_t IdOfName(const char16_t* name);

    // Takes the source model's three skin slots and its name's id; false (the template kept as
    // it was) without a source, or when the source's kind keeps no model-wide slots.
    bool TakeFrom(const cEditorModel* source);
    // Gives the model the template's slot (kAllSlots: all three); false without a model or for
    // a slot outside 0 to 2 other than kAllSlots.
    bool ApplyToModel(cEditorModel* model, int32_t slot) const;
    // The slot's colour becomes the colour (unit values); false for a slot outside 0 to 2.
    bool SetColour(int32_t slot, const float colour[3]);

    // The model the template paints (a reference kept; null lets it go).
    void Attach(cEditorModel* model);
    cEditorModel* GetModel() const { return mpModel; }

    uint32_t GetModelType() const { return mModelType; }
    uint32_t GetId() const { return mId; }
    const cPaintScheme::ModelSlot& GetSlot(int32_t slot) const { return mpScheme->GetSlot(slot); }

protected:
    ~cPaintTemplate() override;

private:
    uint32_t mModelType = 0;
    uint32_t mId = 0;
    cPaintScheme* mpScheme = nullptr; // counted
    cEditorModel* mpModel = nullptr;  // counted
};
