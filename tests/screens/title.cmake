# The title and user screens: the profile files they read and delete, and the title, create, select and
# delete flows driven through the started program.
aqua_test(screens_profile_files_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_files_test.cpp LIBS screens SANITIZE)
aqua_test(screens_title_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/title_test.cpp LIBS screen_fixture)
