# The VST3 tests in the Windows configuration, run under wine: included at
# the end of the top-level configuration (plugin/vst3 defers it), once the
# Windows tests' GoogleTest and compatibility header are there. The VST2
# comparisons stay in the Linux build.
include(GoogleTest)
set(vst3_tests_dir ${PROJECT_SOURCE_DIR}/tests/vst3)
add_executable(vst3-tests
  ${vst3_tests_dir}/factory_test.cpp ${vst3_tests_dir}/parameters_test.cpp ${vst3_tests_dir}/play_test.cpp
  ${vst3_tests_dir}/state_test.cpp ${vst3_tests_dir}/host_objects.cpp ${vst3_tests_dir}/vst3_test_host.cpp)
target_include_directories(vst3-tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(vst3-tests PRIVATE vst3_abi instrument platform_os GTest::gtest GTest::gtest_main)
target_compile_options(vst3-tests PRIVATE -include${PROJECT_SOURCE_DIR}/tests/windows/compat/posix_compat.h)
target_compile_definitions(vst3-tests PRIVATE
  AURIVELLE_VST3_BUNDLE_DEFAULT="${AURIVELLE_VST3_BUNDLE_DIR}"
  AURIVELLE_VST3_PRESETS_DEFAULT="${AURIVELLE_LINUX_BUILD}/bundle/vst3-presets/Pellorant/Aurivelle"
  AURIVELLE_VERSION="${PROJECT_VERSION}")
add_dependencies(vst3-tests Aurivelle_vst3)
if(TARGET vst3_bundle_data)
  add_dependencies(vst3-tests vst3_bundle_data)
endif()
gtest_discover_tests(vst3-tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
