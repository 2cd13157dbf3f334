# Stages one version of the demo content for the packer:
#   cmake -DOUT=dir -DLISTS="a.json|b.json" -DDIRS="d1|d2" -DFILES="src=dst|..." -P StageContent.cmake
# OUT is emptied; the files of each of DIRS (but their package lists and version folders) are
# copied into it,
# later folders over earlier ones; each FILES source is copied to OUT/dst; the "packages" arrays
# of LISTS become OUT/packages.json.
string(REPLACE "|" ";" lists "${LISTS}")
string(REPLACE "|" ";" dirs "${DIRS}")
string(REPLACE "|" ";" files "${FILES}")

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

foreach(dir ${dirs})
  file(GLOB_RECURSE entries RELATIVE "${dir}" "${dir}/*")
  foreach(entry ${entries})
    # Package lists are merged below; version folders ("v1/", "v2/") are staged on their own.
    if(entry MATCHES "(^|/)packages[^/]*\\.json$" OR entry MATCHES "^v[0-9]+/")
      continue()
    endif()
    get_filename_component(sub "${OUT}/${entry}" DIRECTORY)
    file(MAKE_DIRECTORY "${sub}")
    file(COPY_FILE "${dir}/${entry}" "${OUT}/${entry}")
  endforeach()
endforeach()

foreach(pair ${files})
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 src)
  list(GET parts 1 dst)
  get_filename_component(sub "${OUT}/${dst}" DIRECTORY)
  file(MAKE_DIRECTORY "${sub}")
  file(COPY_FILE "${src}" "${OUT}/${dst}")
endforeach()

set(merged "{\"packages\": []}")
set(count 0)
foreach(list_file ${lists})
  file(READ "${list_file}" text)
  string(JSON n LENGTH "${text}" packages)
  if(n EQUAL 0)
    continue()
  endif()
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    string(JSON package GET "${text}" packages ${i})
    string(JSON merged SET "${merged}" packages ${count} "${package}")
    math(EXPR count "${count} + 1")
  endforeach()
endforeach()
file(WRITE "${OUT}/packages.json" "${merged}\n")
