# Checks the includes of the kernel against the order of its folders, and that nothing the
# windowless libraries build reaches the window layer. Run by ctest:
#   cmake -DROOT=<source tree> [-DWINDOWLESS=<file listing the windowless sources>] -P <this>
# Fails with one line per include that crosses upward and per windowless file that reaches
# framework/gui, framework/tests or a Qt header (with the chain of includes that gets there).
cmake_minimum_required(VERSION 3.25)

# The order: each folder with the folders it stands on directly. A folder may include its own files
# and those of every folder below it; model/legacy is one layer with the model. The kernel's root
# (KexbaseLib, kernel/tests) stands above all; kernel/testsupport serves the tests of every folder
# and may bring into a test only what that test's folder may include.
set(KERNEL_ORDER
  "base:"
  "look:base"
  "model:look"
  "analysis:model"
  "export:model"
  "dialogs:analysis export"
  "view:dialogs"
  "comm:base"
  "records:view comm")

if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# below_<folder>: every folder that one stands on, directly or not.
set(folders)
foreach(entry IN LISTS KERNEL_ORDER)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 folder)
  list(LENGTH parts n)
  set(direct)
  if(n GREATER 1)
    list(GET parts 1 direct)
    separate_arguments(direct)
  endif()
  set(below)
  foreach(d IN LISTS direct)
    if(NOT DEFINED below_${d})
      message(FATAL_ERROR "the order names ${d} under ${folder} before ${d} itself")
    endif()
    list(APPEND below ${d} ${below_${d}})
  endforeach()
  list(REMOVE_DUPLICATES below)
  set(below_${folder} "${below}")
  list(APPEND folders ${folder})
endforeach()

# The layer of a kernel path ("kernel/model/legacy/GrVal.h" -> model), "root" for the kernel's
# root and its tests, "testsupport", or "" outside the kernel's folders.
function(layer_of path out)
  set(layer "")
  if(path MATCHES "^kernel/([^/]+)/")
    set(top "${CMAKE_MATCH_1}")
    if(top STREQUAL "tests")
      set(layer root)
    elseif(top STREQUAL "testsupport")
      set(layer testsupport)
    elseif(DEFINED below_${top})
      set(layer ${top})
    endif()
  elseif(path MATCHES "^kernel/[^/]+$")
    set(layer root)
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# The quoted includes of a file, as paths from the root (a name beside the file when it is there),
# and its Qt headers as "Qt/<name>".
function(includes_of path out)
  file(STRINGS "${ROOT}/${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  get_filename_component(dir "${path}" DIRECTORY)
  set(result)
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(name "${CMAKE_MATCH_1}")
      if(EXISTS "${ROOT}/${name}")
        list(APPEND result "${name}")
      elseif(EXISTS "${ROOT}/${dir}/${name}")
        get_filename_component(full "${ROOT}/${dir}/${name}" ABSOLUTE)
        file(RELATIVE_PATH rel "${ROOT}" "${full}")
        list(APPEND result "${rel}")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]+)")
      list(APPEND result "Qt/${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

set(problems)

# Whether a file of `from` may include one of `to`.
function(allowed from to out)
  set(ok FALSE)
  if(to STREQUAL "" OR from STREQUAL "root" OR from STREQUAL to)
    set(ok TRUE)
  elseif(NOT to STREQUAL "root" AND NOT to STREQUAL "testsupport")
    list(FIND below_${from} ${to} at)
    if(at GREATER -1)
      set(ok TRUE)
    endif()
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

# Checks the kernel includes of `path` for a file of layer `as`; a test's shared support is
# checked for the test's folder. `chain` is how the check got there.
function(check_file path as chain)
  includes_of("${path}" incs)
  foreach(inc IN LISTS incs)
    layer_of("${inc}" to)
    if(to STREQUAL "testsupport" AND (path MATCHES "/tests/" OR path MATCHES "^kernel/testsupport/"))
      if(NOT as STREQUAL "root" AND NOT "${inc}" IN_LIST chain)
        check_file("${inc}" "${as}" "${chain};${inc}")
      endif()
      continue()
    endif()
    allowed("${as}" "${to}" ok)
    if(NOT ok)
      string(REPLACE ";" " -> " shown "${chain};${inc}")
      set(problems ${problems} "${as} may not include ${to}: ${shown}")
    endif()
  endforeach()
  set(problems ${problems} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE kernel_files RELATIVE "${ROOT}" "${ROOT}/kernel/*.h" "${ROOT}/kernel/*.cpp")
foreach(path IN LISTS kernel_files)
  layer_of("${path}" layer)
  if(layer STREQUAL "" OR layer STREQUAL "testsupport")
    continue()
  endif()
  check_file("${path}" "${layer}" "${path}")
endforeach()

# The windowless sources and everything they include.
if(WINDOWLESS)
  file(STRINGS "${WINDOWLESS}" sources)
  set(queue)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH rel "${ROOT}" "${source}")
    list(APPEND queue "${rel}")
    set(via_${rel} "${rel}")
  endforeach()
  foreach(path IN LISTS queue)
    set(seen_${path} TRUE)
  endforeach()
  while(queue)
    list(POP_FRONT queue path)
    if(path MATCHES "^Qt/" OR path MATCHES "^framework/(gui|tests)/")
      set(problems ${problems} "windowless code reaches ${path}: ${via_${path}}")
      continue()
    endif()
    includes_of("${path}" incs)
    foreach(inc IN LISTS incs)
      if(NOT seen_${inc})
        set(seen_${inc} TRUE)
        list(APPEND queue "${inc}")
        set(via_${inc} "${via_${path}} -> ${inc}")
      endif()
    endforeach()
  endwhile()
endif()

if(problems)
  list(LENGTH problems count)
  string(REPLACE ";" "\n  " text "${problems}")
  message(FATAL_ERROR "${count} include(s) against the kernel's layers:\n  ${text}")
endif()
list(LENGTH kernel_files n)
message(STATUS "kernel includes follow the layers (${n} files)")
