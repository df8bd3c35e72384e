# zumoreka_version: an INTERFACE target whose include path holds the generated
# "zumoreka_version.h" with the project's version and the desktop's application id.

# The reverse-DNS id of the application: the name of its desktop entry and AppStream metainfo, and the
# window's Wayland app id.
set(ZUMOREKA_APP_ID jp.velmoria.zumoreka)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated/zumoreka_version.h @ONLY)
add_library(zumoreka_version INTERFACE)
target_include_directories(zumoreka_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
