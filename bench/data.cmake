# Reading the container files: a 5 MB image list next to a plain read of it, and a string list.
if(TARGET roamlet_data)
  find_package(JPEG REQUIRED)
  add_executable(bench_data data/ReadBench.cpp)
  target_link_libraries(bench_data PRIVATE roamlet_data JPEG::JPEG benchmark::benchmark roamlet_warnings)
endif()
