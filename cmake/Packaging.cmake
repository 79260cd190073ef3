# A Debian package of what `cmake --install` installs: the viewer, the book tool and the manual
# pages. Its dependencies are worked out by dpkg-shlibdeps from the programs themselves, so they
# follow whatever the build links. Made by scripts/make-packages.sh.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellumark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vellumark")
set(CPACK_PACKAGE_CONTACT "Vellumark developers <vellumark@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for HTML books, and the tool that builds them")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A book is one program: the viewer with a ZIP archive of HTML pages appended.\n\
Started, it shows its pages in an embedded web view, with a toolbar, a search\n\
and optional passwords. vellumark-book builds books from a folder of pages.")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
