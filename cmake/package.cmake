# The Debian package (cpack -G DEB, or plain cpack): the files of
# cmake --install under /usr, stripped. Its library dependencies come from
# dpkg-shlibdeps (package dpkg-dev, with file); lrzsz's sz sends files to the
# caller and is recommended, not required.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillbrook)
set(CPACK_PACKAGE_VENDOR "Quillbrook")
set(CPACK_PACKAGE_CONTACT "Quillbrook maintainers <maintainers@users.noreply.c-seed-ff37661b.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BBS door that shows the uploads of today and yesterday")
# The long description, in lines short enough for dpkg's listing.
set(CPACK_PACKAGE_DESCRIPTION
    "A multi-node BBS starts the door for one caller on one node, and the door\n"
    "shows the caller, conference by conference, how many files were uploaded\n"
    "today and yesterday, how many are gone again and how many bytes they\n"
    "hold, then hands the caller back. With the node monitor\n"
    "quillbrook-monitor, the home checker quillbrook-check, the sample home\n"
    "builder make_bbs_home and systemd units that serve the door on a TCP\n"
    "port.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS lrzsz)
include(CPack)
