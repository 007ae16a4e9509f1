# Gives a Windows program its icon, its manifest and file properties (product
# name, version, description), all from the project's one version number.
function(orvandel_windows_resources target description)
  set(ORVANDEL_RC_TARGET ${target})
  set(ORVANDEL_RC_FILE ${target}.exe)
  set(ORVANDEL_RC_DESCRIPTION "${description}")
  set(ORVANDEL_RC_ICON ${PROJECT_SOURCE_DIR}/windows/orvandel.ico)
  set(ORVANDEL_RC_MANIFEST ${PROJECT_SOURCE_DIR}/windows/orvandel.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # The resource compiler does not see that the program needs them built in again.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${ORVANDEL_RC_ICON};${ORVANDEL_RC_MANIFEST}")
endfunction()
