# Shared by the two Windows cross toolchains. The posix thread variant of
# Debian's mingw-w64 is named explicitly: the plain names are the win32
# variant, which has no std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${AURIVELLE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${AURIVELLE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${AURIVELLE_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${AURIVELLE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Statically linked, the modules import system DLLs only (otherwise the
# thread and C++ run-times come along as DLLs of their own).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# Programs built here run through wine when CTest starts them.
find_program(AURIVELLE_WINE wine)
if(AURIVELLE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${AURIVELLE_WINE})
endif()
