# The host cross-compiled for Windows as Belvane.exe: a sub-build of this source tree with the
# mingw-w64 toolchain that makes the host and nothing else. It embeds BELVANE_WEB_BASE_PACK, the
# web root without the program itself.
#   Result: BELVANE_WINDOWS_EXE, built as part of the target `webroot` (a target of its own
#   would let a parallel build run the same rules twice).
# The compile does not wait for the web root: the host library is built first, on its own, and
# only the final link (the embedded pack) waits for the assembled web root.

find_package(Boost 1.74 REQUIRED)
find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix REQUIRED)
cmake_host_system_information(RESULT BELVANE_JOBS QUERY NUMBER_OF_LOGICAL_CORES)

set(WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
set(BELVANE_WINDOWS_EXE ${WINDOWS_DIR}/host/Belvane.exe)
set(WINDOWS_LIBRARY_STAMP ${WINDOWS_DIR}.library.stamp)
file(GLOB HOST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/*.cpp ${CMAKE_SOURCE_DIR}/host/*.hpp)

add_custom_command(OUTPUT ${WINDOWS_LIBRARY_STAMP}
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${WINDOWS_DIR}
          -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
          -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
          -DBELVANE_BOOST_HEADERS=${Boost_INCLUDE_DIRS}
          -DBELVANE_WEB_PACK=${BELVANE_WEB_BASE_PACK} > ${WINDOWS_DIR}.configure.log
  COMMAND ${CMAKE_COMMAND} --build ${WINDOWS_DIR} --target belvane_host --parallel ${BELVANE_JOBS}
  COMMAND ${CMAKE_COMMAND} -E touch ${WINDOWS_LIBRARY_STAMP}
  DEPENDS ${HOST_FILES} ${CMAKE_SOURCE_DIR}/host/CMakeLists.txt ${CMAKE_SOURCE_DIR}/CMakeLists.txt
          ${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
  COMMENT "Compiling the host for Windows"
  VERBATIM)

add_custom_command(OUTPUT ${BELVANE_WINDOWS_EXE}
  COMMAND ${CMAKE_COMMAND} --build ${WINDOWS_DIR} --target belvane
  # The sub-build may find nothing to do; the stamp keeps this step from running every time.
  COMMAND ${CMAKE_COMMAND} -E touch ${BELVANE_WINDOWS_EXE}
  DEPENDS ${WINDOWS_LIBRARY_STAMP} ${BELVANE_WEB_BASE_PACK}
  COMMENT "Linking Belvane.exe"
  VERBATIM)
