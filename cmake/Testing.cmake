# zumoreka_add_test(NAME [WIDGETS] SOURCES src... LIBS lib... [TIMEOUT seconds] [LABELS label]
#                   [SLOW_CASES Suite.Case...]): one GoogleTest executable, run through CTest.
# Its main (tests/support/test_main.cpp) makes the one Qt application object of the run first: a
# QGuiApplication, or a QApplication for WIDGETS. LABELS puts a CTest label on every case; the
# SLOW_CASES (GoogleTest filter patterns) get the label `slow` instead.
#
# `slow` marks what `ctest -LE slow`, the quick run, leaves out: LibreOffice, packaging, Wine, and
# cases that take more than about three seconds on a two-core machine.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(zumoreka_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
target_link_libraries(zumoreka_test_main PUBLIC project_options GTest::gtest Qt6::Gui zumoreka_platform)
# Every test sees the tests' own helpers ("tests/support/...", "tests/notes/...").
zumoreka_headers(zumoreka_test_main tests)
if(ZUMOREKA_GUI)
  add_library(zumoreka_test_main_widgets STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_compile_definitions(zumoreka_test_main_widgets PRIVATE ZUMOREKA_TEST_WIDGETS)
  target_link_libraries(zumoreka_test_main_widgets PUBLIC project_options GTest::gtest Qt6::Widgets zumoreka_platform)
  zumoreka_headers(zumoreka_test_main_widgets tests)
endif()

set(ZUMOREKA_TESTDATA_DIR "${PROJECT_SOURCE_DIR}/../shared/testdata" CACHE PATH "Shared test photos")
set(ZUMOREKA_VALIDATE_DOCX "${PROJECT_SOURCE_DIR}/../shared/ooxml/validate-docx" CACHE FILEPATH
    "OOXML schema checker")

# A Windows build run under Wine sees this machine's files on drive Z:; the paths compiled into the
# tests get that prefix there.
set(ZUMOREKA_TEST_PATH_PREFIX "" CACHE STRING "Put before the host paths compiled into the tests")
set(_zumoreka_p "${ZUMOREKA_TEST_PATH_PREFIX}")

function(zumoreka_add_test name)
  cmake_parse_arguments(ARG "WIDGETS" "TIMEOUT;LABELS" "SOURCES;LIBS;SLOW_CASES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE project_options GTest::gtest GTest::gmock ${ARG_LIBS})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE zumoreka_test_main_widgets)
  else()
    target_link_libraries(${name} PRIVATE zumoreka_test_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    TESTDATA_DIR="${_zumoreka_p}${ZUMOREKA_TESTDATA_DIR}"
    VALIDATE_DOCX="${ZUMOREKA_VALIDATE_DOCX}"
    SOURCE_DIR="${_zumoreka_p}${PROJECT_SOURCE_DIR}"
    BINARY_DIR="${_zumoreka_p}${CMAKE_BINARY_DIR}")
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  set(slow_properties ${properties} LABELS slow)
  if(ARG_LABELS)
    list(APPEND properties LABELS ${ARG_LABELS})
  endif()
  # A cross build cannot run its tests while building: they are listed when CTest runs
  # (CMAKE_CROSSCOMPILING_EMULATOR runs them then).
  if(CMAKE_CROSSCOMPILING)
    set(mode PRE_TEST)
  else()
    set(mode POST_BUILD)
  endif()
  if(ARG_SLOW_CASES)
    list(JOIN ARG_SLOW_CASES ":" slow_cases)
    gtest_discover_tests(${name}
      DISCOVERY_MODE ${mode}
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "-${slow_cases}"
      PROPERTIES ${properties})
    gtest_discover_tests(${name}
      DISCOVERY_MODE ${mode}
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${slow_cases}"
      PROPERTIES ${slow_properties})
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE ${mode}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${properties})
  endif()
endfunction()
