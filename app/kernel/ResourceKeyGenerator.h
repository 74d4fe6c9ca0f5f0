#pragma once
// ResourceKeyGenerator moved to the resource library (app/resources/ResourceKeyGenerator.h), which it belongs to; this
// path stays only until the last folders that include it by the old path name the new one.
#include "app/resources/ResourceKeyGenerator.h"
