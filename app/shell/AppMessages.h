#pragma once
// The App's message ids on the program-wide message server.

#include <cstdint>

inline constexpr uint32_t kMsgAppQuit = 0x153C326;      // parameter 0: exit code
inline constexpr uint32_t kMsgAppPaint = 0x1EE100A;     // the main window asks for a frame
inline constexpr uint32_t kMsgAppSkipTime = 0x44EDD9C;  // time just spent blocked is not frame time
inline constexpr uint32_t kMsgAppInitDone = 0x49790B2;  // start-up is done
inline constexpr uint32_t kMsgAppShutdown = 0x238DE9C;  // shutdown begins
inline constexpr uint32_t kMsgAppRequestDeferred = 0x1EE1012;
inline constexpr uint32_t kMsgAppModeChanging = 0x212D3E7;
inline constexpr uint32_t kMsgReloadResource = 0xF62ADF;
inline constexpr uint32_t kMsgEffectsPointerTracking = 0x255ABF5;
