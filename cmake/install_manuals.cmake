# Installs the manual pages with the paths of this install: the pages are
# written for the default prefix (/usr/local/share/flanbash, and
# /usr/local/share/doc/flanbash for the documents), and an install anywhere
# else gets its own paths in their place. Run by `cmake --install` after the
# variables of the CODE step before it (flan_manual_sources, flan_manual_work,
# flan_demodir, flan_docdir, flan_mandir).
function(flan_full_path relative out)
  if(IS_ABSOLUTE "${relative}")
    set(${out} "${relative}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
  endif()
endfunction()
flan_full_path("${flan_demodir}" samples)
flan_full_path("${flan_docdir}" documents)
flan_full_path("${flan_mandir}/man6" pages)
file(MAKE_DIRECTORY "${flan_manual_work}")
set(written)
foreach(source ${flan_manual_sources})
  get_filename_component(name "${source}" NAME)
  file(READ "${source}" text)
  string(REPLACE "/usr/local/share/doc/flanbash" "${documents}" text "${text}")
  string(REPLACE "/usr/local/share/flanbash" "${samples}" text "${text}")
  file(WRITE "${flan_manual_work}/${name}" "${text}")
  list(APPEND written "${flan_manual_work}/${name}")
endforeach()
file(INSTALL DESTINATION "${pages}" TYPE FILE FILES ${written})
