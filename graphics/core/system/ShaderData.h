#pragma once
// Shader data: every per-draw value a shader reads (a world matrix, a pass record, custom
// parameters) has a 16-bit id whose current value is a pointer in the graphics core's value
// table. Ids below 512 are the core's standard constants, 512-599 the engine's, 672 and up
// the game's. Changes made inside a scope are undone when the scope is popped; changes made
// outside any scope stay. Registrations made before the graphics core is ready queue up and
// are replayed, in order, when the engine's own ids are registered.
//
// Process-wide, main thread only.

#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"

#include <cstdint>

namespace tz::graphics {
struct RenderStateBlock;
}

inline constexpr uint32_t kShaderDataIdCount = 2048;
inline constexpr uint32_t kShaderDataPayloadIds = 768;
inline constexpr uint16_t kShaderDataIDCustomParams = 518;
// Bit of the changed-state word that says shader data changed since the last flush.
inline constexpr uint32_t kShaderDataChangedBit = 0x8;

// The three code pointers the graphics core calls on an inline payload of a render-state
// block: when the block is written, relocated and loaded.
struct ShaderDataHooks
{
    tz::graphics::ShaderDataUnfixFn write = nullptr;
    tz::graphics::ShaderDataRefixFn relocate = nullptr;
    tz::graphics::ShaderDataFixupFn load = nullptr;
};
// The shared hooks that do nothing.
extern const ShaderDataHooks kEmptyShaderDataHooks;

// Stores value for id unless it is already there (force stores and records it anyway);
// inside a scope the previous value is recorded. Sets the id's change bit and the changed
// bit. Ids of 2048 and above store nothing.
void SetShaderData(uint32_t id, const void* value, bool force = false);
// The current value of id (null when unset or out of range).
const void* GetShaderData(uint32_t id);
// Opens a scope; returns the new depth of the undo stack. The label is not kept.
int32_t PushShaderDataScope(const char* label = nullptr);
// Restores every id changed since the innermost scope was opened, newest first.
void PopShaderDataScope(const char* label = nullptr);
// True when a scope is open and an id was changed inside the innermost one.
bool IsShaderDataScopeChanged();
// Records the current value of every id of the block's shader-data list before the block
// overwrites them. Null outside a scope; the block itself when it has no list; otherwise the
// address past the list's end record.
const void* SaveMaterialShaderData(tz::graphics::RenderStateBlock* block);
// The registered payload size of id; 0 when none was registered or id is above 767.
uint32_t GetShaderDataPayloadSize(uint32_t id);
// Registers id with the graphics core (hooks may be null), or queues the registration until
// the core is ready.
void RegisterShaderData(uint32_t id, uint32_t payloadSize, tz::graphics::ShaderDataUploadFn upload,
                        const ShaderDataHooks* hooks);
// Writes vector index (0-15) of the caller's 16 custom parameters, the value of id 518, and
// sets id 518 to params (forced when a component changed).
void SetCustomParam(float (*params)[4], uint32_t index, float x, float y, float z, float w);

// Registers id with the graphics core at once, ready or not (the engine's own ids).
void RegisterShaderDataImmediately(uint32_t id, uint32_t payloadSize, tz::graphics::ShaderDataUploadFn upload,
                                   const ShaderDataHooks* hooks);
// Marks the core ready and replays the queued registrations in order (used once the
// engine's own ids are registered).
void ReplayPendingShaderData();
bool IsShaderDataCoreReady();
// The undo stack's depth (scope markers included).
int32_t GetShaderDataScopeDepth();
// Forgets the undo stack, payload sizes, the queue and the ready flag (start-up and tests).
void ResetShaderDataState();
