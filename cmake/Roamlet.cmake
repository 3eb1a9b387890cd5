# Shared build settings and helpers.

add_library(roamlet_warnings INTERFACE)
target_compile_options(roamlet_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(ROAMLET_WERROR)
  target_compile_options(roamlet_warnings INTERFACE -Werror)
endif()

# Release builds at -O2 rather than CMake's -O3: -O3's unrolled, cloned and further inlined
# code makes the program a fifth larger (2.18 against 1.75 MB of code), and the program's pages
# count in a widget process's resident memory. The files whose loops carry the pixel and byte
# work keep -O3 (see roamlet_vector_loops): -O2 leaves most loops unvectorised.
foreach(lang C CXX ASM)
  string(REPLACE "-O3" "-O2" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
endforeach()

# Source files of the calling folder whose loops the compiler is to turn into vector code:
# built at -O3 in Release builds, where the rest is -O2.
function(roamlet_vector_loops)
  set_property(SOURCE ${ARGN} DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" APPEND PROPERTY COMPILE_OPTIONS
    "$<$<CONFIG:Release>:-O3>")
endfunction()

if(ROAMLET_SANITIZE AND ROAMLET_SANITIZE_THREADS)
  message(FATAL_ERROR "ROAMLET_SANITIZE and ROAMLET_SANITIZE_THREADS cannot be combined")
endif()
if(ROAMLET_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ROAMLET_SANITIZE_THREADS)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

find_package(PkgConfig REQUIRED)
include(GNUInstallDirs)

# The build tree is laid out as an installation is: every program in <build>/bin and the data
# they read in <build>/share/roamlet-widgets, so programs find their data the same way in both.
set(ROAMLET_DATA_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/roamlet-widgets")
set(ROAMLET_DATA_STAGE_DIR "${PROJECT_BINARY_DIR}/${ROAMLET_DATA_INSTALL_DIR}")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}")
file(RELATIVE_PATH ROAMLET_DATA_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}"
  "${CMAKE_INSTALL_FULL_DATADIR}/roamlet-widgets")
# Modules the program opens only when it needs them, in <build>/lib/roamlet-widgets likewise.
set(ROAMLET_MODULES_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/roamlet-widgets")
set(ROAMLET_MODULES_STAGE_DIR "${PROJECT_BINARY_DIR}/${ROAMLET_MODULES_INSTALL_DIR}")
file(RELATIVE_PATH ROAMLET_MODULES_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}"
  "${CMAKE_INSTALL_FULL_LIBDIR}/roamlet-widgets")

# Adds a folder when it has a CMakeLists.txt, so folders can grow one at a time.
function(roamlet_add_folder dir)
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
    add_subdirectory(${dir})
  endif()
endfunction()

# Under the sanitizers every test, and every program a test starts, reads the leak checker's
# suppressions from the environment: they serve the tests only, so nothing built carries them.
set(ROAMLET_TEST_ENVIRONMENT "")
if(ROAMLET_SANITIZE)
  set(ROAMLET_TEST_ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-suppressions.txt")
endif()
if(ROAMLET_SANITIZE_THREADS)
  set(ROAMLET_TEST_ENVIRONMENT "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan-suppressions.txt")
endif()

# Registers the cases of a GoogleTest executable that `filter` selects (all when empty) with
# ctest, each carrying every label in `labels`. Labels are set by a script that ctest reads after
# the discovered cases, as a list cannot pass through the PROPERTIES of gtest_discover_tests.
function(roamlet_discover_tests target filter labels)
  get_property(round TARGET ${target} PROPERTY ROAMLET_DISCOVERY_ROUND)
  if(NOT round)
    set(round 0)
  endif()
  math(EXPR round "${round} + 1")
  set_property(TARGET ${target} PROPERTY ROAMLET_DISCOVERY_ROUND ${round})
  set(cases ${target}_${round}_TESTS)
  set(filter_args)
  if(filter)
    set(filter_args TEST_FILTER "${filter}")
  endif()
  gtest_discover_tests(${target} ${filter_args} TEST_LIST ${cases} DISCOVERY_TIMEOUT 60)
  if(labels OR ROAMLET_TEST_ENVIRONMENT)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_${round}_labels.cmake")
    set(environment)
    if(ROAMLET_TEST_ENVIRONMENT)
      set(environment " ENVIRONMENT \"${ROAMLET_TEST_ENVIRONMENT}\"")
    endif()
    file(WRITE "${script}"
      "if(${cases})\n"
      "  set_tests_properties(\${${cases}} PROPERTIES LABELS \"${labels}\"${environment})\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()

# roamlet_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS l ...] [THREADS pattern ...])
# One GoogleTest executable, registered with ctest case by case. The cases that run threads carry
# the label `threads`: those the THREADS patterns (GoogleTest filters, Suite.Case or Suite.*)
# name, or all of them with LABELS threads. The target threads_tests builds every executable
# that has such cases, for the thread-sanitizer build.
function(roamlet_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;THREADS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main roamlet_warnings)
  target_compile_definitions(${T_NAME} PRIVATE
    ROAMLET_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ROAMLET_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/tests/testdata")
  if(T_THREADS)
    list(JOIN T_THREADS ":" threaded)
    roamlet_discover_tests(${T_NAME} "-${threaded}" "${T_LABELS}")
    set(threaded_labels ${T_LABELS} threads)
    roamlet_discover_tests(${T_NAME} "${threaded}" "${threaded_labels}")
  else()
    roamlet_discover_tests(${T_NAME} "" "${T_LABELS}")
  endif()
  if(T_THREADS OR "threads" IN_LIST T_LABELS)
    if(NOT TARGET threads_tests)
      add_custom_target(threads_tests)
    endif()
    add_dependencies(threads_tests ${T_NAME})
  endif()
endfunction()
