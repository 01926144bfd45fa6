# `cmake --install`: the program in bin, its three libraries in lib, and a desktop entry with the
# program's icon so that it starts from the desktop's application menu. The program loads
# libtalvorn.so and libnorvelle.so from its own folder (the build tree) or else from the library
# folder relative to it, which is also its run path.
include(GNUInstallDirs)
file(RELATIVE_PATH VANTREL_LIBDIR_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})

if(TARGET vantrel_core)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/vantrel/common/library_binding.cpp
               DIRECTORY ${CMAKE_SOURCE_DIR}/vantrel
               APPEND PROPERTY COMPILE_DEFINITIONS VANTREL_LIBDIR_FROM_BINDIR="${VANTREL_LIBDIR_FROM_BINDIR}")
endif()
if(TARGET vantrel)
  set_target_properties(vantrel PROPERTIES INSTALL_RPATH "$ORIGIN/${VANTREL_LIBDIR_FROM_BINDIR}")
  install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/vantrel/desktop/vantrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/vantrel/desktop/vantrel.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
foreach(library talvorn norvelle vantrel_legacy)
  if(TARGET ${library})
    install(TARGETS ${library} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endforeach()
