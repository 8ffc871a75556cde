# The dialog script of the program folder, read through the toolkit's loader with the program's skins.
aqua_test(screens_dialog_script_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialog_script_test.cpp
          LIBS dib journal SANITIZE ENV FONTCONFIG_FILE=${CMAKE_SOURCE_DIR}/tests/gdi/fonts.conf)
if(TARGET screens_dialog_script_test)
  set_target_properties(screens_dialog_script_test PROPERTIES ENABLE_EXPORTS ON LINK_LIBRARY_OVERRIDE_gdi WHOLE_ARCHIVE)
  add_dependencies(screens_dialog_script_test pictavo coffer dialog_script default_skins)
endif()
