# The Debian packages of the three programs (make package), one per install component, built by
# CPack from an install into /usr, with their dependencies found by dpkg-shlibdeps and their
# binaries stripped:
#   cpe-configure              the command line (no Qt: it suits a headless jump host)
#   cpe-configurator           the operator window, on top of cpe-configure
#   cpe-configurator-emulator  zyxel-emulator, the stand-in router
# Up to 0.1.0 one package, cpe-configurator, held all three programs: the two that moved out
# take its files over (Replaces) and require its newer version (Breaks), so that installing the
# three files together upgrades it.
set(CPE_PACKAGE_MAINTAINER "CPE configurator developers <cpe-configurator@example.org>"
    CACHE STRING "Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cpe-configurator)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli window emulator)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # PACKAGE_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_SOURCE cpe-configurator)

set(cpe_older_package "cpe-configurator (<< ${PROJECT_VERSION})")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME cpe-configure)
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_DEBIAN_CLI_PACKAGE_REPLACES ${cpe_older_package})
set(CPACK_DEBIAN_CLI_PACKAGE_BREAKS ${cpe_older_package})

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME cpe-configurator)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "cpe-configure (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_EMULATOR_PACKAGE_NAME cpe-configurator-emulator)
set(CPACK_DEBIAN_EMULATOR_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_EMULATOR_PACKAGE_REPLACES ${cpe_older_package})
set(CPACK_DEBIAN_EMULATOR_PACKAGE_BREAKS ${cpe_older_package})

# The first line is the short description, the rest the extended one (CPack indents it and
# writes the empty line as " .").
set(cpe_about_tool
    "The CPE configurator takes a customer's configuration sheet (Google Sheets or
a CSV file of the Best Practice V4 or V3 template), clears a Zyxel AX 7501,
EX 5601-T0 or WX 5600 router over SSH, configures it section by section and
saves the router's cleaned ROM-D dump as JSON.")
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "configure Zyxel routers from a customer configuration sheet over SSH
${cpe_about_tool}

This package holds the command line, cpe-configure, with its preview, check,
run, batch, diff and history commands, its manual page and its bash
completion. It needs no graphical libraries, so it suits a headless host.")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
    "operator window for configuring Zyxel routers from a sheet
${cpe_about_tool}

This package holds the operator window, cpe-configurator, with its desktop
entry, icon and manual page. The command line comes with cpe-configure.")
set(CPACK_DEBIAN_EMULATOR_DESCRIPTION
    "stand-in Zyxel router for trying cpe-configure and for tests
zyxel-emulator answers over SSH as a Zyxel AX 7501, EX 5601-T0 or WX 5600
router does, so that the CPE configurator can be tried, taught and tested
without a real router. It is a stand-in for trying the tool and for tests,
not a router: it configures nothing and forwards no traffic.")

include(CPack)
