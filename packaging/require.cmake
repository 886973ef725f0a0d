# A library the configure cannot find stops it with the Debian package that gives it. The
# package must be one of packaging/debian-packages, so that the list stays the one place that
# names what the build needs (make run and make test install it before configuring).
function(kestora_require found package what)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian-packages listed REGEX "^[a-z]+ +${package} ")
  if(NOT listed)
    message(FATAL_ERROR "kestora_require: ${package} is not in packaging/debian-packages")
  endif()
  if(NOT ${found})
    message(FATAL_ERROR "${what} not found: install the Debian package ${package} "
                        "(apt-get install ${package}; make run and make test install what is missing)")
  endif()
endfunction()
