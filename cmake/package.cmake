# The Debian package (cpack -G DEB, or plain cpack): the files of
# cmake --install under /usr, stripped. Its library dependencies come from
# dpkg-shlibdeps (package dpkg-dev, with file); lrzsz's sz sends files to the
# caller and is recommended, not required. tools/test-package.sh holds it to
# lintian and hardening-check.

# What Debian asks of every package, installed by cmake --install too: the
# copyright file and, for a package that is its own upstream, the changelog
# (compressed like the man pages) in share/doc/quillbrook. The changelog's
# newest entry is the version of project().
file(STRINGS cmake/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^quillbrook \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/changelog begins with \"${changelog_top}\": the version is ${PROJECT_VERSION}, "
                      "so the changelog needs an entry for it at the top")
endif()
set(changelog ${CMAKE_BINARY_DIR}/doc/changelog)
configure_file(cmake/changelog ${changelog} COPYONLY)
add_custom_command(OUTPUT ${changelog}.gz COMMAND gzip -9nkf changelog DEPENDS ${changelog}
                   WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/doc VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog}.gz)
install(FILES cmake/copyright ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A stripped install (--strip, and the package) also leaves out the
# compiler's notes in the .comment section, as Debian's strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${QUILLBROOK_PROGRAMS})
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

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
