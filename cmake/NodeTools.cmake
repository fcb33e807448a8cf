# Finds the Node.js and the interface's tools that build the web interface:
# the project's own Node under .tools/node (made by scripts/setup.sh) before
# the one on the PATH, checked against the "engines" range of ui/package.json.
# Vite is run through that Node explicitly, so a different `node` first on the
# PATH of whoever runs the build cannot take its place.
#
# Sets INKWARDEN_NODE (the node program) and INKWARDEN_VITE (Vite's script).

set(_ui_dir ${PROJECT_SOURCE_DIR}/ui)
set(_setup_hint "run scripts/setup.sh, which installs it")

file(READ ${_ui_dir}/package.json _manifest)
string(JSON _node_range GET "${_manifest}" engines node)

include(${CMAKE_CURRENT_LIST_DIR}/NodeRange.cmake)

find_program(INKWARDEN_NODE node PATHS ${PROJECT_SOURCE_DIR}/.tools/node/bin NO_DEFAULT_PATH)
find_program(INKWARDEN_NODE node)
if(NOT INKWARDEN_NODE)
  message(FATAL_ERROR "Building the interface needs Node.js ${_node_range}, which is not installed: ${_setup_hint}.")
endif()
execute_process(COMMAND ${INKWARDEN_NODE} --version OUTPUT_VARIABLE _node_version
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _node_result ERROR_QUIET)
string(REGEX REPLACE "^v" "" _node_version "${_node_version}")
inkwarden_node_in_range("${_node_version}" "${_node_range}" _node_ok)
if(NOT _node_result EQUAL 0 OR NOT _node_ok)
  set(_found ${INKWARDEN_NODE})
  # Forget it, so that the next configure looks again after the setup script ran.
  unset(INKWARDEN_NODE CACHE)
  message(FATAL_ERROR "Building the interface needs Node.js ${_node_range}, not ${_node_version} (${_found}): ${_setup_hint}.")
endif()

set(INKWARDEN_VITE ${_ui_dir}/node_modules/vite/bin/vite.js)
if(NOT EXISTS ${INKWARDEN_VITE})
  message(FATAL_ERROR "Building the interface needs its packages in ui/node_modules, which are not installed: run scripts/setup.sh, which installs them.")
endif()
message(STATUS "Interface build: Node.js ${_node_version} (${INKWARDEN_NODE})")
