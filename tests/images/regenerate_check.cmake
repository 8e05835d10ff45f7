# Runs the drawing program into a scratch folder and compares its output
# with the files kept in resources/: byte for byte where the maths library
# rounds as it did here, else pixel by pixel within two per cent (another
# processor may pick other libm code paths and move a last bit).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${TOOL}" "${WORK}" RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "vorlash-make-images failed: ${result}")
endif()
foreach(file discs_mask.jpg clouds_mask.jpg logo_mask.jpg vorlash.ico)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${file}" "${RESOURCES}/${file}"
                  RESULT_VARIABLE differs)
  if(differs EQUAL 0)
    continue()
  endif()
  # Every image of the icon group, in order; both files must hold as many.
  set(counts "")
  foreach(side "${WORK}" "${RESOURCES}")
    execute_process(COMMAND identify -format "%p\n" "${side}/${file}"
                    OUTPUT_VARIABLE listed RESULT_VARIABLE identified ERROR_QUIET)
    string(REGEX MATCHALL "[0-9]+" listed "${listed}")
    list(LENGTH listed count)
    list(APPEND counts ${count})
  endforeach()
  list(GET counts 0 drawn)
  list(GET counts 1 committed)
  if(NOT drawn EQUAL committed OR drawn EQUAL 0)
    message(FATAL_ERROR "resources/${file} holds ${committed} images, vorlash-make-images draws ${drawn}; run the vorlash-images target")
  endif()
  math(EXPR last "${drawn} - 1")
  set(frames "")
  foreach(frame RANGE ${last})
    list(APPEND frames ${frame})
  endforeach()
  foreach(frame ${frames})
    execute_process(COMMAND compare -metric AE -fuzz 2% "${WORK}/${file}[${frame}]"
                            "${RESOURCES}/${file}[${frame}]" null:
                    RESULT_VARIABLE compared ERROR_VARIABLE pixels OUTPUT_QUIET)
    string(STRIP "${pixels}" pixels)
    if(NOT compared EQUAL 0 OR NOT pixels STREQUAL "0")
      message(FATAL_ERROR "resources/${file} is not what vorlash-make-images draws (${pixels} pixels differ); run the vorlash-images target")
    endif()
  endforeach()
  message(STATUS "resources/${file}: same pixels, other bytes")
endforeach()
