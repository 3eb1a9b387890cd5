# Shared build settings and helpers.

add_library(roamlet_warnings INTERFACE)
target_compile_options(roamlet_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(ROAMLET_WERROR)
  target_compile_options(roamlet_warnings INTERFACE -Werror)
endif()

if(ROAMLET_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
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

# roamlet_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS l ...])
# One GoogleTest executable, registered with ctest case by case.
function(roamlet_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main roamlet_warnings)
  target_compile_definitions(${T_NAME} PRIVATE
    ROAMLET_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ROAMLET_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/tests/testdata")
  # LABELS stays last: its list is flattened into the arguments that follow it.
  set(properties)
  if(ROAMLET_TEST_ENVIRONMENT)
    set(properties ENVIRONMENT "${ROAMLET_TEST_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${T_NAME} PROPERTIES ${properties} LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()
