/*
 * Gives each parameter a fixed integer, so that code handling parameters by number can name them.
 */
#pragma once
// Indices of the 42 automatable parameters, in table order, and the extra
// index that sets the number of playing voices.
#include <cstdint>

// The values run from 0 to 41 without a gap, so inserting one means renumbering those after it and
// raising kParameterCount.
constexpr int32_t kParamVolume = 0;
constexpr int32_t kParamPan = 1;
constexpr int32_t kParamMasterP = 2;
constexpr int32_t kParamVelocityAmp = 3;
constexpr int32_t kParamHP = 4;
constexpr int32_t kParamBrigthness = 5;
constexpr int32_t kParamWaveform = 6;
constexpr int32_t kParamEnvAttack = 7;
constexpr int32_t kParamEnvDecay = 8;
constexpr int32_t kParamEnvSustain = 9;
constexpr int32_t kParamEnvRelease = 10;
constexpr int32_t kParamViolaLevel = 11;
constexpr int32_t kParamViolinLevel = 12;
constexpr int32_t kParamBrassLevel = 13;
constexpr int32_t kParamHornLevel = 14;
constexpr int32_t kParamContrabassLevel = 15;
constexpr int32_t kParamCelloLevel = 16;
// The six switches follow the order of the six levels, so a section's switch is its level index
// plus 6: kParamViolaLevel 11 and kParamViolaSwitch 17, kParamCelloLevel 16 and kParamCelloSwitch
// 22.
constexpr int32_t kParamViolaSwitch = 17;
constexpr int32_t kParamViolinSwitch = 18;
constexpr int32_t kParamBrassSwitch = 19;
constexpr int32_t kParamHornSwitch = 20;
constexpr int32_t kParamContrabassSwitch = 21;
constexpr int32_t kParamCelloSwitch = 22;
constexpr int32_t kParamKSplit = 23;
constexpr int32_t kParamVlphs = 24;
constexpr int32_t kParamConfigs = 25;
constexpr int32_t kParamChorus = 26;
constexpr int32_t kParamDepth1 = 27;
constexpr int32_t kParamDepth6 = 28;
constexpr int32_t kParamWide = 29;
constexpr int32_t kParamStereo = 30;
constexpr int32_t kParamDryAdd = 31;
constexpr int32_t kParamPhaser = 32;
constexpr int32_t kParamRate = 33;
constexpr int32_t kParamAmnt = 34;
constexpr int32_t kParamStages = 35;
constexpr int32_t kParamWidth = 36;
constexpr int32_t kParamReverb = 37;
constexpr int32_t kParamMix = 38;
constexpr int32_t kParamSize = 39;
constexpr int32_t kParamBrite = 40;
constexpr int32_t kParamSpring = 41;

// One past kParamSpring; an index is a table parameter when it is at least 0 and below this.
constexpr int32_t kParameterCount = 42;
// Lies far outside 0..41, so it cannot collide with a parameter, and it must not be used to index
// an array of kParameterCount entries.
constexpr int32_t kVoiceCountParameter = 99999;
