# Install rules: the game, its assets and what a desktop needs to list it.
#
#   cmake --install build --prefix DIR
#
# gives DIR/bin/teller, DIR/share/teller/ (the asset tree), a desktop entry, an icon and an
# AppStream file. The game finds its assets relative to its own binary first (so an installed
# tree may be moved as a whole), then in the source tree it was built from.

include(GNUInstallDirs)

file(RELATIVE_PATH TELLER_INSTALLED_ASSETS "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/teller")
# Read by AssetRoot, in the engine's scene module (src/platform/scene).
target_compile_definitions(teller_scene PRIVATE
                           TELLER_INSTALLED_ASSETS="${TELLER_INSTALLED_ASSETS}")

install(TARGETS teller RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/teller)
install(FILES dist/teller.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/teller.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(dist/teller.metainfo.xml ${CMAKE_BINARY_DIR}/generated/teller.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/teller.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
