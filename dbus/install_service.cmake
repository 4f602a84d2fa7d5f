# Install-time part of dbus/CMakeLists.txt: writes cogitron's session bus service file.
# Expects COGITRON_BUS_NAME, COGITRON_SERVICES_DESTINATION and COGITRON_BIN_DESTINATION.
foreach(destination COGITRON_SERVICES_DESTINATION COGITRON_BIN_DESTINATION)
  if(NOT IS_ABSOLUTE "${${destination}}")
    set(${destination} "${CMAKE_INSTALL_PREFIX}/${${destination}}")
  endif()
endforeach()
set(service_file "$ENV{DESTDIR}${COGITRON_SERVICES_DESTINATION}/${COGITRON_BUS_NAME}.service")
message(STATUS "Installing: ${service_file}")
file(WRITE "${service_file}" "[D-BUS Service]
Name=${COGITRON_BUS_NAME}
Exec=${COGITRON_BIN_DESTINATION}/cogitron
")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${service_file}")
