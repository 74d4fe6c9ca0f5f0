#pragma once
// A stored model by its key: the model data record the resource manager answers for the key,
// read into a new editor model, with the record's validation result over every test.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "editor/parts/ModelValidation.h"

class cEditorModel;

// A new model (one reference for the caller) and its validation result; false, with model null,
// when the key does not resolve to a model data record or the record cannot become a model.
bool LoadEditorModel(const Zo::ResourceKey& key, cEditorModel*& model, ValidationResult& record);
