# The in-tank modes, the fish transfer and the reference book: the list rows and model texts alone, and
# the states on the started program with a tank of the program folder's content.
aqua_test(screens_transfer_groups_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/transfer_groups_test.cpp
          LIBS screens SANITIZE)
aqua_test(screens_modes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/modes_test.cpp LIBS screen_fixture)
aqua_test(screens_transfer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/transfer_test.cpp LIBS screen_fixture)
