# Every outside library the project uses, found once here.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network SerialPort Positioning Svg Xml
                                         Multimedia Test DBus)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# The crash collector reads systemd-coredump entries from the journal.
pkg_check_modules(LIBSYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
pkg_check_modules(GEOS REQUIRED IMPORTED_TARGET geos)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
# The account password is kept in the desktop's Secret Service.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
find_package(Boost 1.74 REQUIRED)
if(QFMX_TESTS)
  find_package(GTest REQUIRED)
  # A test writes PNG chunks by hand and needs their CRC; the program itself uses zlib only
  # through libzip.
  find_package(ZLIB REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(QFMX_BENCH)
  find_package(benchmark REQUIRED)
endif()
# Qt Test gives every file of a target that links it the target's own source and build folders
# as macros, for QFINDTESTDATA, which no test uses: they would make every such file's object
# differ between clones in other folders, and keep the compiler cache from sharing them.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
