# The Debian package of the three programs (make package): built by CPack from an install into
# /usr, with its dependencies found by dpkg-shlibdeps and its binaries stripped.
set(CPE_PACKAGE_MAINTAINER "CPE configurator developers <cpe-configurator@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cpe-configurator)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # cpe-configurator_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The first line is the short description, the rest the extended one (CPack indents it and
# writes the empty line as " .").
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "configure Zyxel routers from a customer configuration sheet over SSH
The CPE configurator takes a customer's configuration sheet (Google Sheets or
a CSV file of the Best Practice V4 or V3 template), clears a Zyxel AX 7501,
EX 5601-T0 or WX 5600 router over SSH, configures it section by section and
saves the router's cleaned ROM-D dump as JSON.

The package holds the operator window (cpe-configurator), the command line
with its preview, check, run and batch commands (cpe-configure) and an SSH
stand-in router for training and tests (zyxel-emulator).")

include(CPack)
