# The photo screen and the album on the started program.
aqua_test(screens_photos_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/photos_test.cpp LIBS screen_fixture)
