# zumoreka_add_test(NAME [WIDGETS] SOURCES src... LIBS lib... [TIMEOUT seconds] [LABELS label]):
# one GoogleTest executable, run through CTest.
# Its main (tests/support/test_main.cpp) makes the one Qt application object of the run first: a
# QGuiApplication, or a QApplication for WIDGETS. LABELS puts a CTest label on every case.
#
# `slow` marks what `ctest -LE slow`, the quick run, leaves out: LibreOffice, packaging, Wine, the
# schema checker, and cases that take more than about three seconds on a two-core machine. A case is
# marked where it is written: its suite's name ends in `Slow` (TEST_F(GenerateSlow, ...), with
# `using GenerateSlow = Generate;` beside the fixture), or its whole executable has LABELS slow. A
# renamed case keeps its mark; no list of names has to follow it.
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
  # SLOW_CASES (a list of names) is known only to be refused: a case renamed would leave it silently.
  cmake_parse_arguments(ARG "WIDGETS" "TIMEOUT;LABELS" "SOURCES;LIBS;SLOW_CASES" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS OR DEFINED ARG_SLOW_CASES OR "SLOW_CASES" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "zumoreka_add_test(${name}): ${ARG_UNPARSED_ARGUMENTS}${ARG_SLOW_CASES}: a slow case "
                        "is marked where it is written, by its suite's name ending in Slow")
  endif()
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
  set(slow_labels ${ARG_LABELS} slow)
  list(REMOVE_DUPLICATES slow_labels)
  set(slow_properties ${properties} LABELS "${slow_labels}")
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
  if("slow" IN_LIST ARG_LABELS)
    gtest_discover_tests(${name}
      DISCOVERY_MODE ${mode}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${properties})
  else()
    # Two lists of the same executable: the suites named ...Slow get the label `slow`.
    gtest_discover_tests(${name}
      DISCOVERY_MODE ${mode}
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "-*Slow.*"
      PROPERTIES ${properties})
    gtest_discover_tests(${name}
      DISCOVERY_MODE ${mode}
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "*Slow.*"
      PROPERTIES ${slow_properties})
  endif()
endfunction()
