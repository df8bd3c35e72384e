# `cmake --install`: the programs in bin/, their data in share/zumoreka/ (where the programs look,
# from their own folder: bin/../share/zumoreka/template.docx), and on Linux the desktop's files.
include(GNUInstallDirs)

set(ZUMOREKA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/zumoreka)

set(zumoreka_programs zumoreka-cli)
if(ZUMOREKA_GUI)
  list(APPEND zumoreka_programs zumoreka)
endif()
install(TARGETS ${zumoreka_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ZUMOREKA_TEMPLATE_DOCX} ${PROJECT_SOURCE_DIR}/data/ZM.ico DESTINATION ${ZUMOREKA_INSTALL_DATADIR})

if(UNIX AND NOT APPLE)
  set(generated ${PROJECT_BINARY_DIR}/data)
  foreach(size IN LISTS ZUMOREKA_ICON_SIZES)
    install(FILES ${generated}/icons/hicolor/${size}x${size}/apps/zumoreka.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${generated}/${ZUMOREKA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${generated}/${ZUMOREKA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${generated}/zumoreka-cli.1.gz ${generated}/zumoreka.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Debian's place, named after the package (CMAKE_INSTALL_DOCDIR would take the project's capital Z).
  set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/zumoreka)
  install(FILES ${generated}/changelog.gz DESTINATION ${doc_dir})
  install(FILES ${PROJECT_SOURCE_DIR}/data/copyright.txt DESTINATION ${doc_dir} RENAME copyright)
endif()

if(WIN32)
  # The window looks for its icon in data\ beside the executable.
  install(FILES ${PROJECT_SOURCE_DIR}/data/ZM.ico DESTINATION ${CMAKE_INSTALL_BINDIR}/data)

  # The MSVC runtime DLLs beside the programs (the installer needs no separate redistributable).
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
  include(InstallRequiredSystemLibraries)

  # Qt's DLLs and plugins (platforms\, styles\, imageformats\ with TIFF and WebP) and Qt's Japanese
  # translations (translations\qtbase_ja.qm) beside the programs. The libraries' own DLLs (Exiv2,
  # libjpeg-turbo, giflib, libzip, pugixml) come from vcpkg's X_VCPKG_APPLOCAL_DEPS_INSTALL (preset).
  # Qt's own bin folder; vcpkg keeps Qt's programs in tools/Qt6/bin.
  find_program(WINDEPLOYQT_EXECUTABLE windeployqt
               HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/tools/Qt6/bin" REQUIRED)
  set(deployed "")
  foreach(program IN LISTS zumoreka_programs)
    string(APPEND deployed " \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}.exe\"")
  endforeach()
  install(CODE "
    execute_process(
      COMMAND \"${WINDEPLOYQT_EXECUTABLE}\" --release --no-compiler-runtime --translations ja ${deployed}
      COMMAND_ERROR_IS_FATAL ANY)
  ")
endif()
