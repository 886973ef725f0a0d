# Run by CPack on the files it is about to pack into the Debian package: the program loses the
# compiler's notes as well as its symbols, the manual page is compressed as Debian keeps them,
# and the package's copyright and changelog are added.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(source ${CPACK_KESTORA_PACKAGING_DIR})

# The changelog's latest entry is the version being packed, or the package would lie about it.
file(STRINGS ${source}/changelog.Debian latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^kestora \\(${CPACK_KESTORA_DEBIAN_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog.Debian starts with \"${latest}\": "
                      "add an entry for ${CPACK_KESTORA_DEBIAN_VERSION} at its top")
endif()

# gzip -n keeps the file's name and time out of the archive, so the package is reproducible.
function(compress from to)
  execute_process(COMMAND gzip -9 -n -c ${from} OUTPUT_FILE ${to} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${from} failed")
  endif()
endfunction()

# As Debian's own packaging strips a program: the compilers' version strings go too.
execute_process(COMMAND ${CPACK_KESTORA_STRIP} --remove-section=.comment --remove-section=.note
                        --strip-unneeded ${root}/bin/kestora RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${CPACK_KESTORA_STRIP} ${root}/bin/kestora failed")
endif()

set(man1 ${root}/${CPACK_KESTORA_MANDIR}/man1)
compress(${man1}/kestora.1 ${man1}/kestora.1.gz)
file(REMOVE ${man1}/kestora.1)

set(doc ${root}/share/doc/kestora)
file(MAKE_DIRECTORY ${doc})
file(COPY_FILE ${source}/copyright ${doc}/copyright)
compress(${source}/changelog.Debian ${doc}/changelog.Debian.gz)
file(CHMOD ${doc}/copyright ${doc}/changelog.Debian.gz ${man1}/kestora.1.gz
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
