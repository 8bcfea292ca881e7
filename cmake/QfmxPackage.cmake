# The program's own Debian package ("cpack -G DEB" in the build folder): the program and the
# updater that installs later packages. Its name and version are what the update service checks
# in a downloaded package.
if(TARGET QuillmereFMX)
  install(TARGETS QuillmereFMX RUNTIME DESTINATION bin)
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmerefmx)
set(CPACK_DEBIAN_PACKAGE_NAME quillmerefmx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "Quillmere <support@quillmere.nl>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chart and navigation program for recreational boaters")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
include(CPack)
