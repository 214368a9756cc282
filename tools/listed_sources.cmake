# lumtor_require_listed(TARGET FOLDER PATTERN...): every file under FOLDER whose name matches one
# of the PATTERNs ("*.cpp", ...) must be in TARGET's source list (in one of them, when TARGET is
# a list). A file nobody listed stops the configuration, naming it, instead of being left out of the build without a word. The folder is
# watched, so adding a file there runs this again at the next build.
function(lumtor_require_listed target folder)
  # TARGET may be a list: a folder whose files are shared out among several targets.
  set(listed "")
  foreach(one IN LISTS target)
    get_target_property(sources ${one} SOURCES)
    list(APPEND listed ${sources})
  endforeach()
  set(unlisted "")
  foreach(pattern IN LISTS ARGN)
    file(GLOB_RECURSE present CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
         "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${pattern}")
    foreach(file IN LISTS present)
      if(NOT file IN_LIST listed)
        string(APPEND unlisted "\n  ${file}")
      endif()
    endforeach()
  endforeach()
  if(unlisted)
    message(FATAL_ERROR "${target} lists its sources one by one; add these to its list in CMakeLists.txt:${unlisted}")
  endif()
endfunction()
