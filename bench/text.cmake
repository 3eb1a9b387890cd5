# Setting long texts: the work should follow the lines a box can show, not the text's length.
if(TARGET roamlet_toolkit_paint)
  add_executable(bench_text text/bench_text.cpp)
  target_link_libraries(bench_text PRIVATE roamlet_toolkit_paint benchmark::benchmark roamlet_warnings)
endif()
if(TARGET roamlet_toolkit_paint)
  add_executable(first_text text/first_text.cpp)
  target_link_libraries(first_text PRIVATE roamlet_toolkit_paint roamlet_warnings)
endif()
