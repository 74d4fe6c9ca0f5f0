#pragma once
// The program-wide current input-device object: the framework stores its input devices here
// at start-up and null at shutdown; the input-method support feeds committed text to it.

class ICanvasInputSink;

// Stores the device and returns the one stored before.
ICanvasInputSink* SetCurrentInputDevice(ICanvasInputSink* device);
ICanvasInputSink* GetCurrentInputDevice();
