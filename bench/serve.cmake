# The served page: from a container change to the new picture, and pictures served to several clients.
if(TARGET roamlet_app AND TARGET roamlet_host)
  pkg_check_modules(ROAMLET_BENCH_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  add_executable(bench_serve serve/ServeBench.cpp)
  target_link_libraries(bench_serve PRIVATE roamlet_app roamlet_host PkgConfig::ROAMLET_BENCH_HTTPLIB benchmark::benchmark roamlet_warnings)
  target_compile_definitions(bench_serve PRIVATE ROAMLET_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
