# The project's version, set once in project(): a generated header gives it
# to every format, the editor and the tools, as text and as the integer VST2
# hosts compare (1.6.0 is 1600).
math(EXPR AURIVELLE_VERSION_NUMBER
  "${PROJECT_VERSION_MAJOR} * 1000 + ${PROJECT_VERSION_MINOR} * 100 + ${PROJECT_VERSION_PATCH}")
set(AURIVELLE_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/aurivelle_version.h.in ${AURIVELLE_GENERATED_DIR}/aurivelle_version.h @ONLY)
include_directories(${AURIVELLE_GENERATED_DIR})
