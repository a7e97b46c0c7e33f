# Runs pkgtool once and checks all it did: the exact exit code, the exact
# standard output and error, and the SHA-256 of files it extracted.
#
#   cmake -DPKGTOOL=path -DARGS=arg|arg|... -DEXIT=code
#         [-DOUT=file] [-DERR=file | -DERR_MATCH=regex]
#         [-DDEST=folder -DFILES=relpath=sha256|...] -P run_pkgtool.cmake
#
# OUT and ERR name files of the expected text, in which @FIXTURES@ stands
# for the FIXTURES folder and @DEST@ for DEST. Without OUT (ERR, ERR_MATCH)
# the stream must be empty. DEST is removed before the run.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" args "${ARGS}")
if(DEFINED DEST)
  file(REMOVE_RECURSE "${DEST}")
endif()
execute_process(COMMAND "${PKGTOOL}" ${args}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)

set(problems "")
if(NOT "${code}" STREQUAL "${EXIT}")
  string(APPEND problems "exit code ${code}, expected ${EXIT}\n")
endif()

function(expected_text file result)
  file(READ "${file}" text)
  string(REPLACE "@FIXTURES@" "${FIXTURES}" text "${text}")
  string(REPLACE "@DEST@" "${DEST}" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

foreach(stream out err)
  string(TOUPPER ${stream} name)
  set(want "")
  if(DEFINED ${name})
    expected_text("${${name}}" want)
  endif()
  if(DEFINED ${name}_MATCH)
    if(NOT "${${stream}}" MATCHES "${${name}_MATCH}")
      string(APPEND problems "standard ${stream} does not match ${${name}_MATCH}:\n${${stream}}\n")
    endif()
  elseif(NOT "${${stream}}" STREQUAL "${want}")
    string(APPEND problems "standard ${stream}:\n${${stream}}\nexpected:\n${want}\n")
  endif()
endforeach()

string(REPLACE "|" ";" files "${FILES}")
foreach(pair IN LISTS files)
  string(REGEX MATCH "^(.*)=([0-9a-f]+)$" _ "${pair}")
  set(path "${DEST}/${CMAKE_MATCH_1}")
  if(NOT EXISTS "${path}")
    string(APPEND problems "${CMAKE_MATCH_1} was not extracted\n")
  else()
    file(SHA256 "${path}" sum)
    if(NOT sum STREQUAL CMAKE_MATCH_2)
      string(APPEND problems "${CMAKE_MATCH_1}: SHA-256 ${sum}, expected ${CMAKE_MATCH_2}\n")
    endif()
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "pkgtool ${args}:\n${problems}")
endif()
