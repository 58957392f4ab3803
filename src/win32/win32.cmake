# The Win32 front end (included by src/CMakeLists.txt in the Windows build): the windows as a library of
# their own, which the desktop program and the window tests link, and nimbrel.exe.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/win32/nimbrel.exe.manifest.in
  ${CMAKE_BINARY_DIR}/generated/nimbrel.exe.manifest @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/win32/nimbrel_win32.rc.in
  ${CMAKE_BINARY_DIR}/generated/nimbrel_win32.rc @ONLY)
# The resources as objects of their own, so that the program and the window tests carry the same ones.
add_library(nimbrel_win32_resources OBJECT ${CMAKE_BINARY_DIR}/generated/nimbrel_win32.rc
  ${CMAKE_BINARY_DIR}/generated/nimbrel.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/nimbrel_win32.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_BINARY_DIR}/generated/nimbrel.exe.manifest;${CMAKE_SOURCE_DIR}/resources/banner.png;${CMAKE_SOURCE_DIR}/resources/win32/nimbrel.ico")

nimbrel_layer(nimbrel_win32 win32
  SOURCES frmAbout.cpp frmCompare.cpp frmEmailPreview.cpp frmLogDetails.cpp frmLogs.cpp frmMain.cpp
    frmNotifyIcon.cpp frmOptions.cpp frmSession.cpp frmSplash.cpp frmUpdates.cpp output_pane_win32.cpp
    update_feed_reader_win32.cpp viewer_win32.cpp win32_ui.cpp window_base.cpp window_dpi.cpp window_fonts.cpp window_images.cpp window_keys.cpp
    window_modal.cpp
  DEPS nimbrel_logic nimbrel_backend_windows)
target_compile_definitions(nimbrel_win32 PUBLIC UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00 NTDDI_VERSION=0x0A000006)
target_link_libraries(nimbrel_win32 PUBLIC comctl32 comdlg32 gdiplus shlwapi ole32 user32 gdi32 shell32)

add_executable(nimbrel WIN32 main_win32.cpp $<TARGET_OBJECTS:nimbrel_win32_resources>)
set_target_properties(nimbrel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(nimbrel PRIVATE nimbrel_win32)
target_link_options(nimbrel PRIVATE -municode -static)
# A release program carries no symbols: people download it on demand.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_link_options(nimbrel PRIVATE -s)
endif()
# The compiled help file, named after the product, lands beside the program: the help page turned into a
# help project (help/make-chm-project.py) and compiled with Debian's chmcmd (package fp-utils). A target
# of its own (nimbrel_help), outside the default build, so that a build of the programs needs no help
# compiler; scripts/test-win32-gui builds it for the installer.
find_program(NIMBREL_CHMCMD chmcmd)
find_program(NIMBREL_PYTHON3 python3)
set(NIMBREL_HELP_PROJECT ${CMAKE_BINARY_DIR}/help-project)
if(NIMBREL_CHMCMD AND NIMBREL_PYTHON3)
  set(nimbrel_chm_commands
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${NIMBREL_HELP_PROJECT}
    COMMAND ${NIMBREL_PYTHON3} ${CMAKE_SOURCE_DIR}/help/make-chm-project.py ${CMAKE_SOURCE_DIR}/help/Nimbrel.html
            ${NIMBREL_HELP_PROJECT}
    COMMAND ${CMAKE_COMMAND} -E chdir ${NIMBREL_HELP_PROJECT} ${NIMBREL_CHMCMD} --no-html-scan Nimbrel.hhp
    COMMAND ${CMAKE_COMMAND} -E copy ${NIMBREL_HELP_PROJECT}/Nimbrel.chm ${CMAKE_BINARY_DIR}/Nimbrel.chm)
else()
  set(nimbrel_chm_commands
    COMMAND ${CMAKE_COMMAND} -E echo "Nimbrel.chm needs chmcmd (Debian package fp-utils) and python3"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/Nimbrel.chm ${nimbrel_chm_commands}
  DEPENDS ${CMAKE_SOURCE_DIR}/help/Nimbrel.html ${CMAKE_SOURCE_DIR}/help/make-chm-project.py VERBATIM)
add_custom_target(nimbrel_help DEPENDS ${CMAKE_BINARY_DIR}/Nimbrel.chm)
