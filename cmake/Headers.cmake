# zumoreka_headers(TARGET FOLDER [PRIVATE]): the include folder that shows TARGET the headers of FOLDER
# (a folder of the source tree, such as `docx` or `tests/support`) and nothing else of the source tree.
#
# ${CMAKE_BINARY_DIR}/include/<FOLDER, "/" as "_">/ holds a single entry, FOLDER itself, a symbolic link
# to the source folder: `#include "docx/document.h"` finds it there. The folder is PUBLIC (PRIVATE with
# PRIVATE), so a target sees its own headers and those of the targets it links, passed on through PUBLIC
# links only. A target that includes a module it does not link finds no such file and does not build.
function(zumoreka_headers target folder)
  cmake_parse_arguments(ARG "PRIVATE" "" "" ${ARGN})
  string(REPLACE "/" "_" key "${folder}")
  set(root "${CMAKE_BINARY_DIR}/include/${key}")
  set(link "${root}/${folder}")
  set(source "${PROJECT_SOURCE_DIR}/${folder}")
  get_filename_component(parent "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  set(current "")
  if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" current)
  endif()
  if(NOT current STREQUAL source)
    file(REMOVE "${link}")
    file(CREATE_LINK "${source}" "${link}" RESULT failed SYMBOLIC)
    if(failed AND CMAKE_HOST_WIN32)
      # Windows lets only administrators and Developer Mode make symbolic links; a junction needs neither.
      file(TO_NATIVE_PATH "${link}" native_link)
      file(TO_NATIVE_PATH "${source}" native_source)
      execute_process(COMMAND cmd /c mklink /J "${native_link}" "${native_source}" OUTPUT_QUIET
                      RESULT_VARIABLE failed)
    endif()
    if(failed)
      message(FATAL_ERROR "Cannot link ${link} to ${source}: ${failed}")
    endif()
  endif()
  if(ARG_PRIVATE)
    target_include_directories(${target} PRIVATE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()
