# Installs the build into a fresh prefix and checks what a sysop gets: both
# programs in bin, the sample files in share/flanbash and the two manual
# pages in section 6, the documents in DOCDIR. Run by ctest with
# -DBUILD_DIR=, -DPREFIX= and -DDOCDIR=.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
include(GNUInstallDirs)
set(wanted
    bin/flanbash bin/flaninst
    share/flanbash/flan.cfg share/flanbash/kolor.txt share/flanbash/hiscores.txt
    share/flanbash/players.txt share/flanbash/DORINFO1.DEF
    ${CMAKE_INSTALL_MANDIR}/man6/flanbash.6 ${CMAKE_INSTALL_MANDIR}/man6/flaninst.6
    ${DOCDIR}/sysop-setup.md ${DOCDIR}/steps.md ${DOCDIR}/gamefiles.md
    ${DOCDIR}/README.md)
foreach(file ${wanted})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "missing after the install: ${file}")
  endif()
endforeach()
foreach(program flanbash flaninst)
  execute_process(COMMAND test -x ${PREFIX}/bin/${program} RESULT_VARIABLE not_executable)
  if(not_executable)
    message(FATAL_ERROR "bin/${program} is not executable")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/flaninst --help RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "--new-game")
  message(FATAL_ERROR "the installed flaninst --help did not run:\n${output}")
endif()
foreach(page flanbash flaninst)
  file(READ ${PREFIX}/${CMAKE_INSTALL_MANDIR}/man6/${page}.6 text)
  foreach(section "EXIT STATUS" "FILES")
    if(NOT text MATCHES "\\.SH \"?${section}")
      message(FATAL_ERROR "${page}.6 has no ${section} section")
    endif()
  endforeach()
endforeach()
# flanbash(6) names the files where this install put them, not where the
# default prefix would, and every lock file the door takes.
file(READ ${PREFIX}/${CMAKE_INSTALL_MANDIR}/man6/flanbash.6 text)
foreach(place "${PREFIX}/${CMAKE_INSTALL_DATADIR}/flanbash" "${PREFIX}/${DOCDIR}/steps.md"
              players.lck FLAN*.LCK bulletin.lck)
  string(FIND "${text}" "${place}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "flanbash.6 does not name ${place}")
  endif()
endforeach()
if(text MATCHES "/usr/local/share")
  message(FATAL_ERROR "flanbash.6 still names /usr/local/share after an install into ${PREFIX}")
endif()
file(REMOVE_RECURSE ${PREFIX})
