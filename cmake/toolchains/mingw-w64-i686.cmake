# 32-bit Windows, cross-built with mingw-w64. SSE2 arithmetic: the x87
# default keeps excess precision and would change the results. Windows keeps
# 32-bit stacks 4-byte aligned only: functions realign theirs for SSE data.
# Its heap gives 8-byte alignment: objects that need more (the engine's
# 16-byte aligned voice banks) come from the aligned operator new.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(AURIVELLE_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign -faligned-new=8")
