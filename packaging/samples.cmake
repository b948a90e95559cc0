# Writes the package's settings and sample files into DESTINATION, at install time.
#
#   cmake -DTOOL=<command> -DSOURCE=<packaging dir> -DDESTINATION=<dir> -DLINE_END=LF|CRLF
#         -P samples.cmake
#
# TOOL is the profile tool's command line with '|' between its words (a native tool, or an
# emulator and the tool). The system profiles are written by the tool, since only it can
# store a password; the settings file the tool is given is the sample Kolvameno.cfg, so the
# profiles carry the key that an installation with that file reads. With LINE_END CRLF every
# text file gets CR LF line ends, as the Windows tool (text mode) and Windows editors write.

foreach(var TOOL SOURCE DESTINATION LINE_END)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "samples.cmake: ${var} is not given")
  endif()
endforeach()
string(REPLACE "|" ";" tool "${TOOL}")

set(samples "${DESTINATION}/samples")
file(MAKE_DIRECTORY "${samples}")
set(scratch "${DESTINATION}/.samples-scratch")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")

# One sample system profile. The password is a sample's, to be replaced by the site's own:
# every real profile is written anew with the tool.
function(write_profile file destination client user hostname sysnr gwhost gwservice)
  file(WRITE "${scratch}/password" "Sample-${destination}\n")
  execute_process(
    COMMAND ${tool} --config "${SOURCE}/Kolvameno.cfg" new "${scratch}/${file}"
            --extcompany "Example Ltd." --destination ${destination} --client ${client}
            --user ${user} --language E --mode R/3 --hostname ${hostname} --sysnr ${sysnr}
            --gwhost ${gwhost} --gwservice ${gwservice}
    INPUT_FILE "${scratch}/password"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  file(REMOVE "${scratch}/password")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the profile tool could not write ${file} (${result}):\n${output}")
  endif()
endfunction()

write_profile(PRD.P00 PRD 100 MONITOR sap-prd.example.com 00 sap-prd.example.com sapgw00)
write_profile(QAS.P00 QAS 200 MONITOR sap-qas.example.com 01 sap-qas.example.com sapgw01)
file(COPY "${SOURCE}/Dravilon.Prf" "${SOURCE}/SAP Dravilon.Gbl" DESTINATION "${scratch}")
file(COPY "${SOURCE}/Kolvameno.cfg" DESTINATION "${scratch}")

# Into place, with the platform's line ends. The contents are 8-bit text without NUL (the
# profile tool refuses what a profile line cannot carry), which CMake strings hold as is.
function(place name target_dir)
  file(READ "${scratch}/${name}" text)
  if(LINE_END STREQUAL "CRLF")
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  file(WRITE "${target_dir}/${name}" "${text}")
endfunction()

foreach(name PRD.P00 QAS.P00 Dravilon.Prf "SAP Dravilon.Gbl")
  place("${name}" "${samples}")
endforeach()
place(Kolvameno.cfg "${DESTINATION}")
file(REMOVE_RECURSE "${scratch}")
