# Release packages: what a site unpacks beside its monitoring host's probe.
#
#   <name>/kolvameno[.exe]           the sensor
#   <name>/kolvameno-profile[.exe]   the profile tool
#   <name>/sapsim[.exe]              the simulated SAP system, to try a set-up without SAP
#   <name>/README.txt, LICENSE.txt   what the package is, and its licence
#   <name>/Kolvameno.cfg, Rfc32.cfg  sample settings of the sensor and of its RFC library,
#                                    commented, at their defaults but Strict=Yes
#   <name>/samples/                  sample profiles (written by the profile tool at package
#                                    time), an item profile, a global listing, and the
#                                    sapsim configuration of the systems they log on to
#   <name>/docs/                     prtg-setup.md (setting the sensor up in PRTG Network
#                                    Monitor), profiles.md and sapsim.md (the two programs
#                                    that come with the sensor)
#
# The Windows build makes a zip, the others a tar.gz; scripts/package makes both under dist/.
# Text files of the Windows package have CR LF line ends, as Windows programs write them.

install(TARGETS kolvameno kolvameno-profile sapsim RUNTIME DESTINATION .)

if(WIN32)
  set(kv_line_end CRLF)
else()
  set(kv_line_end LF)
endif()

# The sample profiles carry scrambled passwords, so the profile tool writes them. The stored
# form does not depend on the platform, so a cross build may name a native tool; otherwise
# the built tool runs (under the emulator, Wine, in a cross build).
set(KOLVAMENO_PROFILE_TOOL "" CACHE FILEPATH
    "Native kolvameno-profile that writes the package's sample profiles (default: the built one)")
if(KOLVAMENO_PROFILE_TOOL)
  set(kv_tool "${KOLVAMENO_PROFILE_TOOL}")
elseif(CMAKE_CROSSCOMPILING)
  set(kv_tool "${CMAKE_CROSSCOMPILING_EMULATOR};$<TARGET_FILE:kolvameno-profile>")
else()
  set(kv_tool "$<TARGET_FILE:kolvameno-profile>")
endif()
string(REPLACE ";" "|" kv_tool "${kv_tool}")

install(CODE "
  execute_process(
    COMMAND \"${CMAKE_COMMAND}\"
            \"-DTOOL=${kv_tool}\"
            \"-DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}\"
            \"-DDESTINATION=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\"
            \"-DLINE_END=${kv_line_end}\"
            -P \"${CMAKE_CURRENT_SOURCE_DIR}/packaging/text_files.cmake\"
    RESULT_VARIABLE kv_result)
  if(NOT kv_result EQUAL 0)
    message(FATAL_ERROR \"writing the package's text files failed: \${kv_result}\")
  endif()
")

set(CPACK_PACKAGE_NAME kolvameno)
set(CPACK_PACKAGE_VENDOR "Kolvameno")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SAP transaction sensor for PRTG Network Monitor")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x64)
else()
  set(CPACK_GENERATOR TGZ)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
endif()
set(CPACK_PACKAGE_FILE_NAME "kolvameno-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
