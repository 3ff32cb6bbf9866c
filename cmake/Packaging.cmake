# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a build folder makes horalith_VERSION-1_ARCH.deb from
# the install rules, installed under /usr. Its library dependencies come from dpkg-shlibdeps
# (package dpkg-dev, which needs `file`), so they match the Debian the package was built on.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME horalith)
set(CPACK_PACKAGE_VENDOR "The Horalith developers")
# All four parts of the version record, not only the first three.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(HORALITH_DEB_MAINTAINER "The Horalith developers" CACHE STRING
    "The Debian package's maintainer, as \"Name <address>\"")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HORALITH_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's input method and desktop theme plugins, and a font for the dialog, as the run
# command installs them; a desktop has them already, so they are not required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "interactive NTP test tool for the desktop
Horalith queries NTP (version 3) servers and decodes every NTP message that
comes back: the header fields, the four timestamps and the local clock as
local date and time, and the clock offset and round-trip delay.
.
Its one UDP socket sits on port 123: besides the answers to its own requests
it hears broadcasts and the NTP multicast group, answers other hosts' client
requests as a minimal server and symmetric-active peers as a passive peer,
and reports all of it.")

include(CPack)
