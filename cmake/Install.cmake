# Where `cmake --install` puts the program and its desktop files (debian/rules
# installs them into the Debian package from here).
include(GNUInstallDirs)
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_icon ${_packaging}/com.inkwarden.desktop.svg)
install(TARGETS inkwarden RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_packaging}/com.inkwarden.desktop.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_packaging}/com.inkwarden.desktop.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${_packaging}/inkwarden.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Desktops and software centres that take no SVG icon look for these sizes.
if(INKWARDEN_ICON_PNGS)
  find_program(INKWARDEN_RSVG_CONVERT rsvg-convert REQUIRED)
  set(_pngs)
  foreach(size IN ITEMS 16 24 32 48 64 128 256 512)
    set(_dir ${CMAKE_BINARY_DIR}/icons/${size}x${size})
    add_custom_command(
      OUTPUT ${_dir}/com.inkwarden.desktop.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
      COMMAND ${INKWARDEN_RSVG_CONVERT} -w ${size} -h ${size} -o ${_dir}/com.inkwarden.desktop.png ${_icon}
      DEPENDS ${_icon}
      VERBATIM)
    list(APPEND _pngs ${_dir}/com.inkwarden.desktop.png)
    install(FILES ${_dir}/com.inkwarden.desktop.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(inkwarden_icons ALL DEPENDS ${_pngs})
endif()
