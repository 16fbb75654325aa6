# The installed program: the three programs and their data in lib/dunmora (the installed
# AppFolder, never written by the program: see the "installed" marker), launchers in bin, and
# what the desktop reads in share.
set(DUNMORA_INSTALL_APP_FOLDER lib/dunmora)

install(TARGETS dunmora flaviora dunhook RUNTIME DESTINATION ${DUNMORA_INSTALL_APP_FOLDER})
install(FILES ${PROJECT_SOURCE_DIR}/data/installed DESTINATION ${DUNMORA_INSTALL_APP_FOLDER})

# The launchers are links, so the programs still find their data beside their real path.
foreach(program dunmora flaviora dunhook)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK ../${DUNMORA_INSTALL_APP_FOLDER}/${program} \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link}\")")
endforeach()

set(desktop ${PROJECT_SOURCE_DIR}/data/desktop)
install(FILES ${desktop}/io.dunmora.Dunmora.desktop ${desktop}/io.dunmora.Flaviora.desktop
  DESTINATION share/applications)
install(FILES ${desktop}/io.dunmora.Dunmora.metainfo.xml
  ${desktop}/io.dunmora.Flaviora.metainfo.xml DESTINATION share/metainfo)
# The screenshots the AppStream data names, by the same file names.
install(FILES ${desktop}/screenshots/main-window.png ${desktop}/screenshots/player-window.png
  DESTINATION share/dunmora/screenshots)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${size}x${size}/dunmora.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/man/dunmora.1 ${PROJECT_SOURCE_DIR}/data/man/flaviora.1
  ${PROJECT_SOURCE_DIR}/data/man/dunhook.1 DESTINATION share/man/man1)
