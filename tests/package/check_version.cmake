# The version is set once, in project(); the Debian changelog's newest entry
# and the AppStream metainfo's newest release must name the same one.
# Usage: cmake -DVERSION=x.y -DCHANGELOG=... -DMETAINFO=... -P check_version.cmake
file(STRINGS "${CHANGELOG}" top LIMIT_COUNT 1)
if(NOT top MATCHES "^orvandel \\(([^)]+)\\) ")
  message(FATAL_ERROR "${CHANGELOG}: the first line names no orvandel version: ${top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG} is at ${CMAKE_MATCH_1}, project() at ${VERSION}")
endif()

file(READ "${METAINFO}" metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\"")
  message(FATAL_ERROR "${METAINFO} lists no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${METAINFO}'s newest release is ${CMAKE_MATCH_1}, project() at ${VERSION}")
endif()
