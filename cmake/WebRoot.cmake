# Assembles the web root and packs it into one file that the host embeds.
#   full: art (tools/artgen) + wasm core (Emscripten sub-build) + client bundle + web/, with the
#         compressed forms of its text files and the core (tools/web/encode.mjs)
#   off:  web/ as it stands (host development without Emscripten or npm)
# The Windows host (cmake/WindowsHost.cmake) embeds that web root as it is; the Linux host's
# adds the Windows program at "/Belvane.exe".
# Result: BELVANE_WEB_PACK (the Linux host's packed file) and the target `webroot` that
# produces it; with the full web root also BELVANE_WASM_SIM, the headless runner built for node
# by the same sub-build.

find_program(NODE node REQUIRED)
set(BELVANE_WEB_BASE_PACK ${CMAKE_BINARY_DIR}/web-base.pack)
set(BELVANE_WEB_PACK ${CMAKE_BINARY_DIR}/web.pack)
file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)

if(BELVANE_FULL_WEB)
  file(GLOB_RECURSE CORE_FILES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/game/*.hpp ${CMAKE_SOURCE_DIR}/game/*.txt)
  file(GLOB_RECURSE CLIENT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/client/*.ts
    ${CMAKE_SOURCE_DIR}/client/*.tsx ${CMAKE_SOURCE_DIR}/client/*.css)
  set(WASM_DIR ${CMAKE_BINARY_DIR}/wasm)
  set(WASM_JS ${WASM_DIR}/game/wasm/belvane-core.mjs)
  find_program(EMCMAKE emcmake REQUIRED)
  # em++ is a script around clang: a compiler cache wraps the clang inside it (EM_COMPILER_WRAPPER,
  # set by tools/build.sh), not em++ itself.
  set(WASM_CONFIGURE ${CMAKE_COMMAND} -E env
      --unset=CMAKE_C_COMPILER_LAUNCHER --unset=CMAKE_CXX_COMPILER_LAUNCHER NODE_PATH=/usr/share/nodejs
      ${EMCMAKE} ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${WASM_DIR}
      -DCMAKE_BUILD_TYPE=Release > ${WASM_DIR}.configure.log)
  add_custom_command(OUTPUT ${WASM_JS}
    COMMAND ${WASM_CONFIGURE}
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            ${CMAKE_COMMAND} --build ${WASM_DIR} --target belvane_wasm
    DEPENDS ${CORE_FILES}
    COMMENT "Building the game core with Emscripten"
    VERBATIM)

  # The runner for node, in the same sub-build. It runs after the web root (below), never beside
  # the page's module: two builds at once in one folder would trip over each other.
  set(BELVANE_WASM_SIM ${WASM_DIR}/tools/sim/belvane-sim.cjs)
  file(GLOB SIM_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/sim/*)
  add_custom_command(OUTPUT ${BELVANE_WASM_SIM}
    COMMAND ${WASM_CONFIGURE}
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            ${CMAKE_COMMAND} --build ${WASM_DIR} --target belvane-sim
    DEPENDS ${CORE_FILES} ${SIM_FILES}
    COMMENT "Building the headless runner with Emscripten"
    VERBATIM)
  add_custom_target(wasm_sim ALL DEPENDS ${BELVANE_WASM_SIM})

  set(ART_DIR ${CMAKE_BINARY_DIR}/art)
  set(ART_STAMP ${ART_DIR}/.stamp)
  if(TARGET artgen)
    # A fresh folder each time, so a picture the generator no longer makes leaves the web root.
    add_custom_command(OUTPUT ${ART_STAMP}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${ART_DIR}
      COMMAND artgen ${ART_DIR}
      COMMAND ${CMAKE_COMMAND} -E touch ${ART_STAMP}
      DEPENDS artgen
      COMMENT "Drawing the pictures and the kill sample"
      VERBATIM)
  else()
    add_custom_command(OUTPUT ${ART_STAMP}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ART_DIR}
      COMMAND ${CMAKE_COMMAND} -E touch ${ART_STAMP}
      VERBATIM)
  endif()

  set(WEB_DIR ${CMAKE_BINARY_DIR}/web)
  add_custom_command(OUTPUT ${BELVANE_WEB_BASE_PACK}
    COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tools/web/assemble.mjs
            --art ${ART_DIR} --wasm ${WASM_DIR}/game/wasm --out ${WEB_DIR}
    COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tools/web/pack.mjs ${WEB_DIR} ${BELVANE_WEB_BASE_PACK}
    DEPENDS ${WASM_JS} ${ART_STAMP} ${WEB_SOURCES} ${CLIENT_FILES}
            ${CMAKE_SOURCE_DIR}/tools/web/assemble.mjs ${CMAKE_SOURCE_DIR}/tools/web/encode.mjs
            ${CMAKE_SOURCE_DIR}/tools/web/pack.mjs ${CMAKE_SOURCE_DIR}/package-lock.json
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Assembling the web root"
    VERBATIM)
else()
  set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)
  add_custom_command(OUTPUT ${BELVANE_WEB_BASE_PACK}
    COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tools/web/pack.mjs ${WEB_DIR} ${BELVANE_WEB_BASE_PACK}
    DEPENDS ${WEB_SOURCES} ${CMAKE_SOURCE_DIR}/tools/web/pack.mjs
    VERBATIM)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/WindowsHost.cmake)
add_custom_command(OUTPUT ${BELVANE_WEB_PACK}
  COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tools/web/pack.mjs ${WEB_DIR} ${BELVANE_WEB_PACK}
          Belvane.exe=${BELVANE_WINDOWS_EXE}
  DEPENDS ${BELVANE_WEB_BASE_PACK} ${BELVANE_WINDOWS_EXE} ${CMAKE_SOURCE_DIR}/tools/web/pack.mjs
  COMMENT "Packing the web root with Belvane.exe"
  VERBATIM)

add_custom_target(webroot DEPENDS ${BELVANE_WEB_PACK})
if(TARGET wasm_sim)
  add_dependencies(wasm_sim webroot)
endif()
