# The Windows configuration (cross-built with a toolchain from
# cmake/toolchains): the plug-in DLL and what it is made of, its bundle, and
# the test programs that run under wine. The Linux tools are not built here;
# the bundle takes the shipped bank and skins from a Linux build's bundle
# (AURIVELLE_LINUX_BUNDLE), where the tools that make them run.
set(AURIVELLE_LINUX_BUNDLE "" CACHE PATH "A Linux build's bundle/Aurivelle folder")
set(AURIVELLE_LINUX_BUILD "" CACHE PATH "That Linux build's folder: its editor pictures and reference session")
option(AURIVELLE_WINDOWS_TESTS "Build the test programs that run under wine" ON)

find_package(Threads REQUIRED)
# The C library's M_PI and friends, which strict C++ leaves out on mingw.
add_compile_definitions(_USE_MATH_DEFINES)

foreach(folder ${AURIVELLE_PRODUCT_FOLDERS})
  add_subdirectory(${folder})
endforeach()
foreach(shell plugin/clap plugin/vst3)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${shell}/CMakeLists.txt)
    add_subdirectory(${shell})
  endif()
endforeach()

# The files beside the DLL, as the Linux bundle has them.
if(AURIVELLE_LINUX_BUNDLE)
  set(bundle_data default.fxb AUV_help.rtf LICENSE THIRD_PARTY.md)
  file(GLOB linux_skins LIST_DIRECTORIES true ${AURIVELLE_LINUX_BUNDLE}/*)
  set(copies "")
  foreach(entry ${linux_skins})
    if(IS_DIRECTORY ${entry} AND EXISTS ${entry}/skin.xml)
      get_filename_component(skin ${entry} NAME)
      list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_directory ${entry} ${AURIVELLE_BUNDLE_DIR}/${skin})
    endif()
  endforeach()
  foreach(file ${bundle_data})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${AURIVELLE_LINUX_BUNDLE}/${file} ${AURIVELLE_BUNDLE_DIR}/${file})
  endforeach()
  if(AURIVELLE_LINUX_BUILD)
    # The Linux editor's pictures of each skin, which the Windows editor must match.
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_directory ${AURIVELLE_LINUX_BUILD}/snapshots
      ${PROJECT_BINARY_DIR}/snapshots)
  endif()
  add_custom_target(bundle_data ALL ${copies}
    COMMENT "Copying the bank, the help document and the skins from ${AURIVELLE_LINUX_BUNDLE}"
    VERBATIM)
endif()

if(AURIVELLE_WINDOWS_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
