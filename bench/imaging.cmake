# Images: creating from bytes, drawing at widget sizes, what an image keeps, peak memory.
pkg_check_modules(ROAMLET_IMAGING_BENCH_LIBS REQUIRED IMPORTED_TARGET libjpeg spng libwebp libheif)

add_library(roamlet_imaging_benchkit STATIC ${PROJECT_SOURCE_DIR}/tests/imaging/Encode.cpp)
target_include_directories(roamlet_imaging_benchkit PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(roamlet_imaging_benchkit PUBLIC PkgConfig::ROAMLET_IMAGING_BENCH_LIBS PRIVATE roamlet_warnings)

add_executable(bench_imaging ${CMAKE_CURRENT_LIST_DIR}/imaging/bench_imaging.cpp)
target_link_libraries(bench_imaging PRIVATE roamlet_imaging roamlet_imaging_benchkit benchmark::benchmark roamlet_warnings)

# For /usr/bin/time -v: writes the 12-megapixel test photo, then decodes a file at one size.
add_executable(imaging_make_photo ${CMAKE_CURRENT_LIST_DIR}/imaging/make_photo.cpp)
target_link_libraries(imaging_make_photo PRIVATE roamlet_imaging_benchkit roamlet_warnings)
add_executable(imaging_decode_peak ${CMAKE_CURRENT_LIST_DIR}/imaging/decode_peak.cpp)
target_link_libraries(imaging_decode_peak PRIVATE roamlet_imaging roamlet_warnings)
