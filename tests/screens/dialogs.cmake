# The dialog script of the program folder, read through the toolkit's loader with the program's skins.
aqua_test(screens_dialog_script_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialog_script_test.cpp
          LIBS dib journal SANITIZE ENV FONTCONFIG_FILE=${CMAKE_SOURCE_DIR}/tests/gdi/fonts.conf)
if(TARGET screens_dialog_script_test)
  aqua_drawing_host(screens_dialog_script_test)
  add_dependencies(screens_dialog_script_test dialog_script default_skins)
endif()
