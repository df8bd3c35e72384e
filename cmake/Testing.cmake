# zumoreka_add_test(NAME [OWN_MAIN] SOURCES src... LIBS lib... [TIMEOUT seconds]): one GoogleTest
# executable, run through CTest. OWN_MAIN: the sources define main() (for instance to make a
# QApplication first), so GoogleTest's main is not linked.
find_package(GTest REQUIRED)
include(GoogleTest)

set(ZUMOREKA_TESTDATA_DIR "${PROJECT_SOURCE_DIR}/../shared/testdata" CACHE PATH "Shared test photos")
set(ZUMOREKA_VALIDATE_DOCX "${PROJECT_SOURCE_DIR}/../shared/ooxml/validate-docx" CACHE FILEPATH
    "OOXML schema checker")

function(zumoreka_add_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE project_options GTest::gtest GTest::gmock ${ARG_LIBS})
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    TESTDATA_DIR="${ZUMOREKA_TESTDATA_DIR}"
    VALIDATE_DOCX="${ZUMOREKA_VALIDATE_DOCX}"
    SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
