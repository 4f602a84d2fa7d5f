# Install-time part of dbus/CMakeLists.txt: writes one session bus service file.
# Expects SERVICE_BUS_NAME, SERVICE_PROGRAM, SERVICE_SERVICES_DESTINATION and
# SERVICE_BIN_DESTINATION.
foreach(destination SERVICE_SERVICES_DESTINATION SERVICE_BIN_DESTINATION)
  if(NOT IS_ABSOLUTE "${${destination}}")
    set(${destination} "${CMAKE_INSTALL_PREFIX}/${${destination}}")
  endif()
endforeach()
set(service_file "$ENV{DESTDIR}${SERVICE_SERVICES_DESTINATION}/${SERVICE_BUS_NAME}.service")
message(STATUS "Installing: ${service_file}")
file(WRITE "${service_file}" "[D-BUS Service]
Name=${SERVICE_BUS_NAME}
Exec=${SERVICE_BIN_DESTINATION}/${SERVICE_PROGRAM}
")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${service_file}")
