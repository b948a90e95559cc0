# Writes the text files of a release package into DESTINATION, at install time.
#
#   cmake -DTOOL=<command> -DSOURCE=<top of the source tree> -DDESTINATION=<dir>
#         -DLINE_END=LF|CRLF -P text_files.cmake
#
#   README.txt, LICENSE.txt     what the package is, and its licence
#   Kolvameno.cfg, Rfc32.cfg    the sensor's and the RFC library's settings, commented, at
#                               their defaults but Strict=Yes
#   samples/                    two system profiles, an item profile and a global listing,
#                               and samples.sapsim, the simulated systems they log on to
#   docs/                       the set-up guide, the profiles and the simulator
#
# TOOL is the profile tool's command line with '|' between its words (a native tool, or an
# emulator and the tool). The system profiles are written by the tool, since only it can
# store a password; the settings file the tool is given is the sample Kolvameno.cfg, so the
# profiles carry the key that an installation with that file reads. With LINE_END CRLF every
# text file gets CR LF line ends, as the Windows tool (text mode) and Windows editors write.

foreach(var TOOL SOURCE DESTINATION LINE_END)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "text_files.cmake: ${var} is not given")
  endif()
endforeach()
string(REPLACE "|" ";" tool "${TOOL}")
set(packaging "${SOURCE}/packaging")

set(samples "${DESTINATION}/samples")
file(MAKE_DIRECTORY "${samples}" "${DESTINATION}/docs")
set(scratch "${DESTINATION}/.samples-scratch")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")

# One sample system profile, logging on to a system of samples.sapsim on this machine. Its
# password is the sample's test data (samples.sapsim names it); every real profile is
# written anew with the tool.
function(write_profile file destination client sysnr password)
  file(WRITE "${scratch}/password" "${password}\n")
  execute_process(
    COMMAND ${tool} --config "${packaging}/Kolvameno.cfg" new "${scratch}/${file}"
            --extcompany "Example Ltd." --destination ${destination} --client ${client}
            --user MONITOR --language E --mode R/3 --hostname 127.0.0.1 --sysnr ${sysnr}
            --gwhost 127.0.0.1 --gwservice sapgw${sysnr}
    INPUT_FILE "${scratch}/password"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  file(REMOVE "${scratch}/password")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the profile tool could not write ${file} (${result}):\n${output}")
  endif()
endfunction()

write_profile(PRD.P00 PRD 100 00 Sample-PRD)
write_profile(QAS.P00 QAS 200 01 Sample-QAS)

# Into place, with the platform's line ends. The contents are 8-bit text without NUL (the
# profile tool refuses what a profile line cannot carry), which CMake strings hold as is.
function(place source target)
  file(READ "${source}" text)
  if(LINE_END STREQUAL "CRLF")
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  file(WRITE "${target}" "${text}")
endfunction()

foreach(name PRD.P00 QAS.P00)
  place("${scratch}/${name}" "${samples}/${name}")
endforeach()
foreach(name Dravilon.Prf "SAP Dravilon.Gbl" samples.sapsim)
  place("${packaging}/${name}" "${samples}/${name}")
endforeach()
foreach(name Kolvameno.cfg Rfc32.cfg README.txt)
  place("${packaging}/${name}" "${DESTINATION}/${name}")
endforeach()
place("${SOURCE}/LICENSE" "${DESTINATION}/LICENSE.txt")
foreach(name prtg-setup.md profiles.md sapsim.md)
  place("${SOURCE}/docs/${name}" "${DESTINATION}/docs/${name}")
endforeach()
file(REMOVE_RECURSE "${scratch}")
