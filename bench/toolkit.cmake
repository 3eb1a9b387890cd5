# Painting benchmarks: a large widget with three 12-megapixel photos at scale 3.
if(TARGET roamlet_toolkit_paint)
  pkg_check_modules(ROAMLET_BENCH_JPEG REQUIRED IMPORTED_TARGET libjpeg)
  add_executable(bench_toolkit
    toolkit/bench_paint.cpp
    ${PROJECT_SOURCE_DIR}/tests/toolkit/paint/JpegFixture.cpp)
  target_link_libraries(bench_toolkit PRIVATE
    roamlet_toolkit_paint roamlet_imaging benchmark::benchmark PkgConfig::ROAMLET_BENCH_JPEG roamlet_warnings)
endif()
