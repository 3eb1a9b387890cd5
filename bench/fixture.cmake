# The container the whole-program benchmarks draw from (bench/run-table), and the floor that
# `timeline` is compared with: reading the same files and decoding their base64.
pkg_check_modules(ROAMLET_FIXTURE_LIBS REQUIRED IMPORTED_TARGET cairo glib-2.0 libturbojpeg)
add_executable(make-bench-container
  ${CMAKE_CURRENT_LIST_DIR}/fixture/MakeFixture.cpp
  ${PROJECT_SOURCE_DIR}/examples/generator/Pictures.cpp
  ${PROJECT_SOURCE_DIR}/examples/generator/Encode.cpp)
target_include_directories(make-bench-container PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(make-bench-container PRIVATE PkgConfig::ROAMLET_FIXTURE_LIBS roamlet_warnings)

# The harness of the whole-program timings: a program's wall time and peak memory.
add_executable(timed-run ${CMAKE_CURRENT_LIST_DIR}/fixture/TimedRun.cpp)
target_link_libraries(timed-run PRIVATE roamlet_warnings)

if(TARGET roamlet_foundation)
  add_executable(timeline-floor ${CMAKE_CURRENT_LIST_DIR}/fixture/TimelineFloor.cpp)
  target_link_libraries(timeline-floor PRIVATE roamlet_foundation roamlet_warnings)
endif()
