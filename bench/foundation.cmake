# Foundation: base64 decoding of a 5 MB text, JSON parsing of an image list, UTF-8 checks.
if(TARGET roamlet_foundation)
  add_executable(bench_foundation foundation/FoundationBench.cpp)
  target_link_libraries(bench_foundation PRIVATE roamlet_foundation benchmark::benchmark roamlet_warnings)
endif()
