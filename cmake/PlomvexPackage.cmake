# A Debian package of what the install rules lay out, under /usr: `cpack` in the build
# folder (scripts/package) writes plomvex_<version>_<arch>.deb there. The libraries it
# needs come from dpkg-shlibdeps, which reads the program, the helpers and the modules;
# the packages it opens at run time without linking them are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plomvex)
set(CPACK_PACKAGE_VENDOR PLOMVEX)
set(CPACK_PACKAGE_CONTACT "PLOMVEX developers <developers@plomvex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Work-hours tracker for the desktop")
# The long text as Debian wraps it: lines within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "PLOMVEX sits in the tray, keeps work items in three groups, clocks
sessions in and out, asks you to check in after a spell without input, and
credits each stretch of a session as self-confirmed, inferred or unverified.
Its panels show the running clock on the desktop, reminders come as desktop
notifications, a paired phone sees and drives the clock over the local
network, and a browser extension blocks distracting sites while a session
runs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/strip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read at run time: the fonts and the symbol font the views draw with, Qt's WebP and
# TIFF readers for wallpapers, the text engine's English data, the camera's face
# cascade, and xdg-open for the file manager; Qt's Wayland platform where XWayland is not.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-dejavu-core, fonts-font-awesome, qt6-image-formats-plugins, tesseract-ocr-eng, opencv-data, xdg-utils")
# The services it talks to, each with a way round when missing: a Secret Service for the
# phone's pairing (GNOME Keyring or KWallet), Avahi to be found by the phone, and a
# notification server for reminders. On a bare window manager nothing starts one, so the
# first choices are servers the session bus starts on the first notification (each ships
# a D-Bus activation file; Debian's own notification-daemon does not); a desktop that
# brings its own server provides notification-daemon and needs none of them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-wayland, gnome-keyring | libkf5wallet-bin, avahi-daemon, dunst | mako-notifier | xfce4-notifyd | notification-daemon")

# What Debian asks of every package: its copyright and changelog (compressed) in its
# documentation folder, and a manual page for each program on the PATH, made from the
# program's own --help.
set(PLOMVEX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/plomvex)
execute_process(COMMAND date -u -R -d ${PLOMVEX_RELEASE_DATE}
                OUTPUT_VARIABLE PLOMVEX_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -d ${PLOMVEX_RELEASE_DATE} +%s
                OUTPUT_VARIABLE PLOMVEX_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
find_program(PLOMVEX_HELP2MAN help2man REQUIRED)
# gzip -n keeps no name or time stamp, so the same sources give the same bytes.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/changelog.gz
  COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/package/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/package/changelog
  COMMENT "Compressing the package's changelog" VERBATIM)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/plomvex.1.gz
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${PLOMVEX_RELEASE_EPOCH}
          ${PLOMVEX_HELP2MAN} --no-info --section=1 --name=${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
          --version-string=${PROJECT_VERSION} --output=${PROJECT_BINARY_DIR}/package/plomvex.1 $<TARGET_FILE:plomvex>
  COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/package/plomvex.1
  DEPENDS plomvex
  COMMENT "Making the manual page from plomvex --help" VERBATIM)
add_custom_target(plomvex-package-docs ALL
  DEPENDS ${PROJECT_BINARY_DIR}/package/changelog.gz ${PROJECT_BINARY_DIR}/package/plomvex.1.gz)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${PROJECT_BINARY_DIR}/package/changelog.gz
        DESTINATION ${PLOMVEX_DOC_DIR})
install(FILES ${PROJECT_BINARY_DIR}/package/plomvex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
include(CPack)
