# Writes the boot's metadata images, one for each resident library the loaded modules bind to:
# the exported symbols of the shell library that lie in the library's namespace, one a line,
# sorted, after a line naming the image.
#   cmake -DNM=nm -DLIB=libwrenhold.so -DOUT=dir -DIMAGES="Core=core|Host=host|..." -P MetadataImages.cmake
cmake_policy(SET CMP0007 NEW)
string(REPLACE "|" ";" images "${IMAGES}")
execute_process(COMMAND "${NM}" -D --defined-only --format=just-symbols "${LIB}"
                OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${LIB}")
endif()
string(REPLACE "\n" ";" symbols "${symbols}")
list(SORT symbols)
file(MAKE_DIRECTORY "${OUT}")
foreach(pair ${images})
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 name)
  list(GET parts 1 ns)
  string(LENGTH "${ns}" length)
  # Itanium names of the namespace's functions and data, const members included.
  set(text "metadata ${name}\n")
  set(count 0)
  foreach(symbol ${symbols})
    if(symbol MATCHES "^_ZN(K)?${length}${ns}")
      string(APPEND text "${symbol}\n")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${LIB} exports nothing of the namespace ${ns}")
  endif()
  file(WRITE "${OUT}/${name}" "${text}")
endforeach()
