# cmake -DSOURCE_DIR=… -DWORK_DIR=… -P node_tools_test.cmake
# The version range check against a table, and a configure with a Node that is
# too old, which must stop with one sentence naming the setup script.
include(${SOURCE_DIR}/cmake/NodeRange.cmake)

set(cases
  "18.20.4:FALSE" "20.18.3:FALSE" "20.19.0:TRUE" "20.20.2:TRUE" "21.7.3:FALSE" "22.12.0:FALSE"
  "22.13.0:TRUE" "22.24.0:TRUE" "23.11.0:FALSE" "24.0.0:TRUE" "26.10.0:TRUE")
foreach(case IN LISTS cases)
  string(REPLACE ":" ";" parts "${case}")
  list(GET parts 0 version)
  list(GET parts 1 expected)
  inkwarden_node_in_range(${version} "^20.19.0 || ^22.13.0 || >=24" got)
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "${version}: expected ${expected}, got ${got}")
  endif()
endforeach()

# A stand-in `node` that reports Debian 12's own version.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/node "#!/bin/sh\necho v18.20.4\n")
file(CHMOD ${WORK_DIR}/node PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G Ninja -DINKWARDEN_NODE=${WORK_DIR}/node
          -DINKWARDEN_BUILD_TESTS=OFF -DINKWARDEN_BUILD_SERVER=OFF
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "configure with Node 18 succeeded:\n${out}")
endif()
set(wanted "Building the interface needs Node.js ^20.19.0 || ^22.13.0 || >=24, not 18.20.4 (${WORK_DIR}/node): run scripts/setup.sh, which installs it.")
string(REGEX REPLACE "[ \n]+" " " flat "${err}")
string(FIND "${flat}" "${wanted}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "expected the sentence\n  ${wanted}\nin\n${err}")
endif()
