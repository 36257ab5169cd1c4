# What `cmake --install` lays out under the prefix, and the Debian package that CPack makes of
# it (scripts/package). Every destination is relative, so the same tree installs under any
# prefix and the package puts it under /usr.

# The desktop's name for the program: the desktop entry's file name, the AppStream id and the
# Wayland app id. It stays the same whatever the site below.
set(VMB_APP_ID org.example.vortimundelbrasque)
set(VMB_SITE_URL "https://vortimundelbrasque.example.org/" CACHE STRING
    "The project's web site, named in the AppStream metadata and the package")
set(VMB_SCREENSHOT_URL "${VMB_SITE_URL}docs/main-window.png" CACHE STRING
    "The image AppStream shows for the program: docs/main-window.png on the project's site")
set(VMB_MAINTAINER "Vortimundelbrasque maintainers <maintainers@vortimundelbrasque.example.org>"
    CACHE STRING "The package's maintainer")
# The day PROJECT_VERSION was released; changed together with it.
set(VMB_RELEASE_DATE 2026-12-22)

target_compile_definitions(vortimundelbrasque PRIVATE VMB_APP_ID="${VMB_APP_ID}")

set(VMB_DESKTOP_SOURCE ${CMAKE_SOURCE_DIR}/data/desktop)
set(VMB_DESKTOP_BUILD ${CMAKE_BINARY_DIR}/desktop)

# The icon's PNG sizes, drawn from the SVG at build time.
find_program(VMB_RSVG_CONVERT rsvg-convert)
if(NOT VMB_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert draws the program's icons: apt-get install librsvg2-bin")
endif()
set(VMB_ICON_SVG ${VMB_DESKTOP_SOURCE}/vortimundelbrasque.svg)
set(VMB_DESKTOP_OUTPUTS)
foreach(size 16 32 48 64 128 256)
  set(png ${VMB_DESKTOP_BUILD}/icons/${size}x${size}/vortimundelbrasque.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VMB_DESKTOP_BUILD}/icons/${size}x${size}
    COMMAND ${VMB_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${VMB_ICON_SVG}
    DEPENDS ${VMB_ICON_SVG} VERBATIM)
  list(APPEND VMB_DESKTOP_OUTPUTS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages, compressed as Debian keeps them.
foreach(page vmb vortimundelbrasque)
  set(source ${CMAKE_SOURCE_DIR}/data/man/${page}.1)
  set(compressed ${VMB_DESKTOP_BUILD}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VMB_DESKTOP_BUILD}/man
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${source} ${compressed}
    DEPENDS ${source} VERBATIM)
  list(APPEND VMB_DESKTOP_OUTPUTS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

configure_file(${VMB_DESKTOP_SOURCE}/vortimundelbrasque.metainfo.xml.in
               ${VMB_DESKTOP_BUILD}/${VMB_APP_ID}.metainfo.xml @ONLY)
add_custom_target(vmb_desktop_files ALL DEPENDS ${VMB_DESKTOP_OUTPUTS})
# A tree built for the program alone (the run command's) can be installed as it is.
add_dependencies(vortimundelbrasque vmb_desktop_files)

install(TARGETS vortimundelbrasque vmb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The audio module, which both programs load from there when a music track first plays.
install(TARGETS vmb_audio_module LIBRARY DESTINATION ${VMB_INSTALL_MODULEDIR})
install(FILES ${VMB_DATA_FILES} DESTINATION ${VMB_INSTALL_DATADIR})
# The example files that a first start shows, with their provenance and licences.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${VMB_INSTALL_DATADIR}/examples)
install(FILES ${VMB_DESKTOP_SOURCE}/vortimundelbrasque.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${VMB_APP_ID}.desktop)
install(FILES ${VMB_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${VMB_DESKTOP_BUILD}/${VMB_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VMB_DESKTOP_SOURCE}/vortimundelbrasque-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME vortimundelbrasque.xml)
install(FILES ${CMAKE_SOURCE_DIR}/data/bash-completion/vmb
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# The udev rule that lets the user at the desktop open a Helios USB DAC; udev reads the rules
# of /usr/lib/udev/rules.d, so it goes under lib/ of the prefix, not the multiarch library dir.
install(FILES ${CMAKE_SOURCE_DIR}/data/udev/70-vortimundelbrasque-helios.rules
        DESTINATION lib/udev/rules.d)

# The Debian package. Its library dependencies come from dpkg-shlibdeps; Qt's platform plugins
# are a package of their own that no library names. The desktop, icon and MIME caches are
# brought up to date by the triggers of the packages that own them, so the package has no
# maintainer scripts: nothing it does touches a user's settings in ~/.config.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vortimundelbrasque)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VMB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compose laser shows from ILDA files and play them")
# One string: CPack indents each of its lines for the control file.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Vortimundelbrasque browses folders of ILDA laser animation files as thumbnails, previews\n"
  "them, and puts together shows of up to 254 entries, each with its scan speed, frame\n"
  "repeat and marked frames. A show is saved as a project, exported as one ILDA file or an\n"
  "edit list, and played in real time through a DAC on a parallel port or the built-in\n"
  "virtual DAC. The command-line companion vmb does the same work on files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VMB_SITE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# aubio is loaded by name when beats are asked for, so no library names it either.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libaubio5")
# qt6-translations-l10n: Qt's own buttons in the Russian translation.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "hicolor-icon-theme, shared-mime-info, desktop-file-utils, qt6-translations-l10n")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
