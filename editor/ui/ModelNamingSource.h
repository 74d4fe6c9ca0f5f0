#pragma once
// cModelNamingSource: the editor mode's naming operations as the name panel's name source: the
// name is the edited model's name, the second text its description (both as the mode answers
// them, so a fixed name stays fixed). Holds the naming interface it was made with.

#include "editor/ui/NameSourceMessage.h"

#include <string>

class IEditorModelNaming;

class cModelNamingSource final : public IEditorNameSource
{
public:
    explicit cModelNamingSource(IEditorModelNaming& naming) : mNaming(naming) {}

    void SetName(const std::u16string& name) override;
    std::u16string GetName() override;
    void SetSecondText(const std::u16string& text) override;
    std::u16string GetSecondText() override;

private:
    IEditorModelNaming& mNaming;
};
