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

nimbrel_layer(nimbrel_win32 win32 DEPS nimbrel_logic nimbrel_backend_windows)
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
# The help file ships beside the program, named after the product.
add_custom_command(TARGET nimbrel POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/help/Nimbrel.html $<TARGET_FILE_DIR:nimbrel>/Nimbrel.html)
