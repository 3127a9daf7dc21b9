# cmake -DFROM=dir -DTO=dir -DSKIP=name -P copy_bundle_data.cmake: every entry of FROM but SKIP into TO.
file(MAKE_DIRECTORY ${TO})
file(GLOB entries LIST_DIRECTORIES true ${FROM}/*)
foreach(entry ${entries})
  get_filename_component(name ${entry} NAME)
  if(NOT name STREQUAL SKIP)
    file(COPY ${entry} DESTINATION ${TO})
  endif()
endforeach()
