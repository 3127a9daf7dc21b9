#pragma once
// Parameter-to-controller bindings, shared by every instance in the process
// and kept in "Pluginccmap.bin" in the data folder.
#include "instrument/parameter_table.h"

#include <atomic>
#include <cstdint>
#include <string>

constexpr int32_t kUnbound = -1;
constexpr size_t kControllerMapFileSize = kParameterTableSize * 4;
constexpr const char* kControllerMapFileName = "Pluginccmap.bin";

// One 32-bit entry per parameter; written from the audio thread (learn) and
// the user-interface thread (forget), so each entry is atomic.
extern std::atomic<int32_t> controllerMap[kParameterTableSize];

// Reads the map from the data folder, else from beside the module; only the
// first 168 bytes of a longer file are read. Entries the file does not hold
// stay unbound; no file leaves everything unbound (without a data folder the
// map in memory stays as it is). A file that cannot be read leaves
// everything unbound; it, and a file shorter than a whole map, is not
// replaced until the map changes. The user is told of each on stderr.
void loadControllerMap();
// A binding was learned or forgotten: the map may now replace its file.
void markControllerMapChanged();
// Writes the whole map to the data folder (atomically: a reader never sees a
// truncated file, whatever other threads and processes write; the file keeps
// its mode). False when it was not written: no data folder (the user is told
// once on stderr), a file that was not read as a whole map and has not been
// changed since, a link, FIFO or device at the map's path (never replaced),
// or a write error.
bool saveControllerMap();

// The file image of the map: 42 little-endian int32.
void encodeControllerMap(uint8_t bytes[kControllerMapFileSize]);
void decodeControllerMap(const uint8_t* bytes, size_t size);
