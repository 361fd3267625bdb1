# Run by `cmake --install`: writes the desktop entry for the prefix given at
# install time straight into its place (staged under DESTDIR like every other
# file; nothing is written into the build tree, which an install as another
# user may not own). Set by the install code before it: MO_DESKTOP_IN,
# MO_BINDIR, MO_DATADIR.
# A relative --prefix is taken from the folder the install runs in, as the
# files themselves are.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(command "${prefix}/${MO_BINDIR}/marble-orchestra")
# Exec= takes a quoted argument when the path holds anything but plain
# characters; inside quotes ", `, $ and \ are escaped with a backslash, and
# the entry's own string escaping then doubles every backslash. A literal %
# is written %%.
if(command MATCHES "[^A-Za-z0-9_./+-]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${command}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(command "\"${quoted}\"")
endif()
string(REPLACE "%" "%%" MO_INSTALL_COMMAND "${command}")
set(entry "${prefix}/${MO_DATADIR}/applications/marble-orchestra.desktop")
message(STATUS "Installing: $ENV{DESTDIR}${entry}")
configure_file("${MO_DESKTOP_IN}" "$ENV{DESTDIR}${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
