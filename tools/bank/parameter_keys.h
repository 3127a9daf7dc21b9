#pragma once
// The names parameters go by in a preset source: the stored names, except
// that the six section switches, which repeat the names of the six section
// levels, are written "<Section>.on" ("Viola" is the level, "Viola.on" the
// switch).
#include <string>
#include <string_view>

constexpr std::string_view kSwitchSuffix = ".on";

bool isSectionSwitch(int index);
std::string parameterKey(int index);
// Compared without regard to ASCII case; -1 when no parameter has the key.
int parameterIndexForKey(std::string_view key);
// The key closest to an unknown one (at most two letters off), else empty.
std::string nearestParameterKey(std::string_view key);
