# The photo screen and the album on the started program.
aqua_test(screens_photos_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/photos_test.cpp LIBS screen_fixture)
# What the album reads of the photo folder, without a program.
aqua_test(screens_album_files_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/album_files_test.cpp LIBS screens shell SANITIZE)
