# A Debian package of what `cmake --install` installs: the viewer, the book tool, the manual pages
# and the desktop's files, with the copyright file and the changelog Debian asks of every package.
# Its dependencies are worked out by dpkg-shlibdeps from the programs themselves, so they follow
# whatever the build links. Made by scripts/make-packages.sh; lintian finds no error in it.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
                   COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/desktop/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
                   DEPENDS ${CMAKE_SOURCE_DIR}/desktop/changelog)
add_custom_target(package-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES desktop/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellumark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vellumark")
set(CPACK_PACKAGE_CONTACT "Vellumark developers <developers@vellumark.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for HTML books, and the tool that builds them")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A book is one file: the viewer with a ZIP archive of HTML pages appended, or\n\
the archive alone (.vmbook), which the installed viewer opens as a document.\n\
The viewer shows a book's pages in an embedded web view, with a toolbar, a\n\
search and optional passwords. vellumark-book builds books from a folder of\n\
pages.")
# What the desktop uses to open a .vmbook with the viewer; every desktop system has them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
