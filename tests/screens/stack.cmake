# The shared screen test fixture (screen_fixture.h): an object library, so that the program's own
# resources (cursors, accelerators) it embeds reach every test executable that links it. A test that links
# screen_fixture needs nothing else: no resources of its own, no environment (the fixture sets the video
# and audio drivers, the fonts and a registry of its own when the test's environment does not).
#   aqua_test(<name> SOURCES <files>... LIBS screen_fixture)
# Not for SANITIZE tests: the sanitizer build assembles no program folder.
add_library(screen_fixture OBJECT ${CMAKE_CURRENT_LIST_DIR}/screen_fixture.cpp)
target_link_libraries(screen_fixture PUBLIC screens shell d3d9 GTest::gtest)
target_include_directories(screen_fixture PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests/common)
# The image library finds the drawing functions it needs in the program, as in the program itself.
target_link_options(screen_fixture INTERFACE -rdynamic)
target_compile_definitions(screen_fixture PRIVATE AQUA_PROGRAM_DIR="${AQUA_PROGRAM_DIR}"
                                                  AQUA_TEST_FONTS="${CMAKE_SOURCE_DIR}/tests/gdi/fonts.conf")
if(TARGET NereoDesk)
  aqua_embed_resources(screen_fixture ${CMAKE_SOURCE_DIR}/shell/resources/NereoDesk.rc
    INCLUDE_DIRS ${CMAKE_SOURCE_DIR}/platform/win32/include ${CMAKE_SOURCE_DIR}/d3dframework/resources
                 ${CMAKE_BINARY_DIR}/shell/cursors
    DEPENDS NereoDesk)
endif()
# The assembled program folder.
foreach(part NereoDesk lexis pictavo coffer tank_content_files music default_skins help_pages dialog_script
             screen_art)
  if(TARGET ${part})
    add_dependencies(screen_fixture ${part})
  endif()
endforeach()

aqua_test(screens_fixture_test SOURCES fixture_test.cpp LIBS screen_fixture)
# The stack without a window or device.
aqua_test(screens_stack_test SOURCES stack_test.cpp LIBS screens shell)
# The dialog set, the layout and the screen helpers on the started program.
aqua_test(screens_dialog_set_test SOURCES dialog_set_test.cpp LIBS screen_fixture)
# The dialog set's start from an incomplete program folder.
aqua_test(screens_dialog_init_test SOURCES dialog_init_test.cpp LIBS screens shell
          ENV FONTCONFIG_FILE=${CMAKE_SOURCE_DIR}/tests/gdi/fonts.conf)
if(TARGET screens_dialog_init_test)
  aqua_drawing_host(screens_dialog_init_test)
  if(TARGET default_skins)
    add_dependencies(screens_dialog_init_test default_skins)
  endif()
endif()
# The shared states through the program's frames.
aqua_test(screens_frames_test SOURCES frames_test.cpp LIBS screen_fixture)
