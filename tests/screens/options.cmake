# The settings menu, sound, help and screensaver settings, and the display settings screens, driven
# through the started program (not SANITIZE: the sanitizer build assembles no program folder).
aqua_test(screens_options_test SOURCES options_test.cpp LIBS screen_fixture)
aqua_test(screens_display_settings_test SOURCES display_settings_test.cpp LIBS screen_fixture)
# The simple display screen as the screensaver build compiles it: no way on to the detailed screen.
aqua_test(screens_display_saver_build_test
  SOURCES display_saver_build_test.cpp ${CMAKE_SOURCE_DIR}/screens/src/DisplaySimple.cpp LIBS screen_fixture)
if(TARGET screens_display_saver_build_test)
  target_compile_definitions(screens_display_saver_build_test PRIVATE AQUA_SCREENSAVER_BUILD AQUA_SCREENSAVER_SCREENS_ONLY)
endif()
# The profile start that the screensaver settings read, from files of every length.
aqua_test(screens_saver_user_info_test SOURCES saver_user_info_test.cpp LIBS screens SANITIZE)
