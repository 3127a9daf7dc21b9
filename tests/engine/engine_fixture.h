#pragma once
// A built voice engine for tests; large, so it lives on the heap.
#include <memory>

#include "engine/engine_state.h"

inline std::unique_ptr<EngineState> builtEngine(double rate = 44100.0) {
    auto e = std::make_unique<EngineState>();
    buildEngine(*e, rate);
    return e;
}
