#pragma once
// Parameter-to-controller bindings, shared by every instance in the process
// and kept in "Pluginccmap.bin" in the data folder.
#include "plugin/parameter_table.h"

#include <atomic>
#include <cstdint>
#include <string>

constexpr int32_t kUnbound = -1;
constexpr size_t kControllerMapFileSize = kParameterTableSize * 4;
constexpr const char* kControllerMapFileName = "Pluginccmap.bin";

// One 32-bit entry per parameter; written from the audio thread (learn) and
// the user-interface thread (forget), so each entry is atomic.
extern std::atomic<int32_t> controllerMap[kParameterTableSize];

// Reads the map from the data folder, else from beside the module. Entries the
// file does not hold stay unbound; no file leaves everything unbound.
void loadControllerMap();
// Writes the whole map to the data folder (atomically: a reader never sees a
// truncated file). False when it could not be written.
bool saveControllerMap();

// The file image of the map: 42 little-endian int32.
void encodeControllerMap(uint8_t bytes[kControllerMapFileSize]);
void decodeControllerMap(const uint8_t* bytes, size_t size);
