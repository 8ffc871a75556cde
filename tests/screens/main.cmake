# The aquarium main screen and the object placement screen on the started program.
aqua_test(screens_main_screen_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_screen_test.cpp LIBS screen_fixture)
aqua_test(screens_placement_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/placement_test.cpp LIBS screen_fixture)
