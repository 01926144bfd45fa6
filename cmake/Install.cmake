# `cmake --install`: the program in bin, its three libraries and the commit layer they share in lib,
# and a desktop entry with the program's icon so that it starts from the desktop's application menu.
# The program loads libtalvorn.so and libnorvelle.so from its own folder (the build tree) or else
# from the library folder relative to it, which is also its run path; the libraries find the commit
# layer beside them.
include(GNUInstallDirs)
file(RELATIVE_PATH VANTREL_LIBDIR_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})

if(TARGET vantrel_core)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/vantrel/common/library_binding.cpp
               DIRECTORY ${CMAKE_SOURCE_DIR}/vantrel
               APPEND PROPERTY COMPILE_DEFINITIONS VANTREL_LIBDIR_FROM_BINDIR="${VANTREL_LIBDIR_FROM_BINDIR}")
endif()
if(TARGET vantrel)
  # One run path for the build tree and the installed program: the installed library folder, then
  # the program's own (where the build tree keeps its libraries). Linked with it, so that installing
  # rewrites nothing: CMake's build run path ends in an empty entry, room for that rewrite, which
  # the loader takes for the current folder.
  set_target_properties(vantrel PROPERTIES INSTALL_RPATH "$ORIGIN/${VANTREL_LIBDIR_FROM_BINDIR};$ORIGIN"
                                           BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/vantrel/desktop/vantrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/vantrel/desktop/vantrel.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
# The libraries find the commit layer beside them, in the build tree and installed alike.
foreach(library output_commit talvorn norvelle vantrel_legacy)
  if(TARGET ${library})
    if(NOT library STREQUAL "output_commit")
      set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
    endif()
    install(TARGETS ${library} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endforeach()
# The install test runs the binding code from the installed bin folder: it finds the commit layer
# in the installed library folder too.
if(TARGET vantrel_library_binding_test)
  set_property(TARGET vantrel_library_binding_test APPEND PROPERTY BUILD_RPATH "$ORIGIN/${VANTREL_LIBDIR_FROM_BINDIR}")
endif()
