# `make package`: the Debian package of the Release program, by CPack's DEB generator from the
# same install rules as `make install`, into /usr, stripped; its build folder links terminfo,
# libpaper and zlib as the shared libraries (KESTORA_STATIC_LIBRARIES off), so that Depends,
# from dpkg-shlibdeps, names their run-time packages. debian-files.cmake adds what a
# Debian package carries beside them (the compressed manual page, the copyright and changelog).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestora)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(KESTORA_PACKAGE_MAINTAINER "KESTORA maintainers <maintainers@kestora.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${KESTORA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "menu-driven financial calculator for an 80x25 text screen")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "KESTORA answers three questions at a text terminal of 80 columns by 25 rows:\n"
       "how savings grow with monthly deposits and monthly compounding, the level\n"
       "payment of a loan, and the payment-by-payment amortization schedule of a loan.\n"
       "Every calculator can print its inputs and results to a line printer, a file\n"
       "or a spooler's pipe, and kestora --pdf turns the printed pages into a PDF.")

set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# --xlsx maps libxlsxwriter by its soname only when it writes a workbook, so the program names
# no such library for dpkg-shlibdeps to find: its package is named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libxlsxwriter4)

# For debian-files.cmake, which CPack runs on the files it is about to pack.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-files.cmake)
set(CPACK_KESTORA_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_KESTORA_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_KESTORA_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_KESTORA_STRIP ${CMAKE_STRIP})
include(CPack)
