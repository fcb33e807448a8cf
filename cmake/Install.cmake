# Where `cmake --install` puts the program and its desktop files (the Debian
# package is made from this; scripts/package.sh adds the PNG icon sizes).
include(GNUInstallDirs)
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
install(TARGETS inkwarden RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_packaging}/com.inkwarden.desktop.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_packaging}/com.inkwarden.desktop.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_packaging}/com.inkwarden.desktop.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${_packaging}/inkwarden.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
