# The settings menu, sound, help and screensaver settings, and the display settings screens, driven
# through the started program (not SANITIZE: the sanitizer build assembles no program folder).
aqua_test(screens_options_test SOURCES options_test.cpp LIBS screen_fixture)
