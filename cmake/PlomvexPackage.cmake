# A Debian package of what the install rules lay out, under /usr: `cpack` in the build
# folder (scripts/package) writes plomvex_<version>_<arch>.deb there. The libraries it
# needs come from dpkg-shlibdeps, which reads the program, the helpers and the modules;
# the packages it opens at run time without linking them are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plomvex)
set(CPACK_PACKAGE_VENDOR PLOMVEX)
set(CPACK_PACKAGE_CONTACT "PLOMVEX developers <developers@plomvex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Work-hours tracker for the desktop")
set(CPACK_PACKAGE_DESCRIPTION "PLOMVEX sits in the tray, keeps work items in three groups, clocks \
sessions in and out, asks you to check in after a spell without input, and credits each stretch \
of a session as self-confirmed, inferred or unverified.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read at run time: the fonts and the symbol font the views draw with, Qt's WebP and
# TIFF readers for wallpapers, the text engine's English data, the camera's face
# cascade, and xdg-open for the file manager; Qt's Wayland platform where XWayland is not.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-dejavu-core, fonts-font-awesome, qt6-image-formats-plugins, tesseract-ocr-eng, opencv-data, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
