# CPack: a Debian package on Linux (scripts/package), an MSI installer (WiX) on Windows.
set(CPACK_PACKAGE_NAME zumoreka)
set(CPACK_PACKAGE_VENDOR Velmoria)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZUMOREKA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "photo sheets: photos in a grid in a Word document")
# Lines of at most 80 characters, as Debian's control files want them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Zumoreka (ズモレカ) collects photos in a list and writes a Word document (DOCX)"
  "with the photos in a grid of rows and columns per page, with captions and page"
  "headings, on the margins and styles of a template document. The window has a"
  "Japanese interface; the command-line tool zumoreka-cli makes the same document"
  "from the same settings.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Zumoreka)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/data/copyright.txt)
# RelWithDebInfo builds carry debug information; the package does not.
set(CPACK_STRIP_FILES ON)
# A Start-menu entry (Windows) for the window program.
set(CPACK_PACKAGE_EXECUTABLES zumoreka "ズモレカ")

if(WIN32)
  set(CPACK_GENERATOR WIX)
  # Fixed for every version, so that a new installer replaces the old one.
  set(CPACK_WIX_UPGRADE_GUID 6B1D5E2A-4C8F-4E9B-9A57-3F0C2D8E71A4)
  set(CPACK_WIX_PRODUCT_ICON ${PROJECT_SOURCE_DIR}/data/ZM.ico)
  set(CPACK_WIX_PROGRAM_MENU_FOLDER "ズモレカ")
  set(CPACK_WIX_CULTURES ja-JP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries' packages come from dpkg-shlibdeps; Qt's plugins and translations are loaded at run
  # time, so no linked library names them: TIFF (and more) pictures, the window on X11/Wayland, and
  # Qt's own texts in Japanese.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, qt6-qpa-plugins, qt6-translations-l10n")
  # Japanese text in the window and in the documents' captions on screen.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic")
endif()

include(CPack)
