#pragma once
// The stored preferences: the property list {0xD9BD3CA1 ("preferences"), property lists,
// 0x011AC192} of the user's writable preferences database. At start-up a stored list is
// read (unless the start is "safe") and kept only when its version property says 5; a kept
// list whose PrefsClearGraphicsCache is true empties the graphics cache once (the property
// is removed and the list saved again). Without a kept list a new one is made from the
// property manager's default preferences (list 0x4483E856), given version 5 and saved under
// the name "Preferences".

#include <cstdint>

class cPropertyList;
class cPropertyManager;

inline constexpr uint32_t kPreferencesInstance = 0xD9BD3CA1;       // FNV-1 of "preferences"
inline constexpr uint32_t kPreferencesGroup = 0x011AC192;          // the preferences database
inline constexpr uint32_t kPreferencesVersionProperty = 0x04754439;
inline constexpr uint32_t kPreferencesVersion = 5;
inline constexpr uint32_t kPrefsClearGraphicsCacheProperty = 0x043F2AE3; // "prefscleargraphicscache"
inline constexpr const char16_t* kPreferencesName = u"Preferences";

// The preferences for this run, with one reference for the caller; null when there are no
// stored preferences to keep and no default list to make them from.
cPropertyList* StartPreferences(cPropertyManager& manager, bool safe);
