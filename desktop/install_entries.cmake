# Install-time part of desktop/CMakeLists.txt: writes the desktop entries with Exec naming
# the bin folder actually installed to (also with `cmake --install --prefix`).
# Expects DESKTOP_SOURCE_DIR, DESKTOP_IDS (each has its <id>.desktop.in),
# DESKTOP_APPLICATIONS_DESTINATION and DESKTOP_BIN_DESTINATION.
foreach(destination DESKTOP_APPLICATIONS_DESTINATION DESKTOP_BIN_DESTINATION)
  if(NOT IS_ABSOLUTE "${${destination}}")
    set(${destination} "${CMAKE_INSTALL_PREFIX}/${${destination}}")
  endif()
endforeach()
set(BIN_DIR "${DESKTOP_BIN_DESTINATION}")
foreach(id IN LISTS DESKTOP_IDS)
  set(entry_file "$ENV{DESTDIR}${DESKTOP_APPLICATIONS_DESTINATION}/${id}.desktop")
  message(STATUS "Installing: ${entry_file}")
  configure_file("${DESKTOP_SOURCE_DIR}/${id}.desktop.in" "${entry_file}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry_file}")
endforeach()
