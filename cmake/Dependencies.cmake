# Third-party libraries, found the same way on Debian (pkg-config / CMake configs) and with vcpkg.
find_package(PkgConfig REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui)
if(ZUMOREKA_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
endif()
set(CMAKE_AUTOMOC OFF)

pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2)
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# Only to quiet the messages of the shared libtiff that Qt's TIFF reader loads. A Windows build's
# TIFF plugin carries its own copy of libtiff, and its window program has no console to keep clean.
if(WIN32)
  pkg_check_modules(TIFF IMPORTED_TARGET libtiff-4)
else()
  pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
endif()
find_package(GIF REQUIRED)
find_package(pugixml REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
