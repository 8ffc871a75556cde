# The screens' pictures in the program folder, read back through the image loader the program uses
# (PictavoU.dll from dlls, bitmaps made by the real GDI layer linked whole and exported).
if(TARGET gdi AND TARGET make_art)
  aqua_test(screens_art_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/art_pictures_test.cpp
            LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,gdi>" pictavo_headers ${CMAKE_DL_LIBS} SANITIZE)
  if(TARGET screens_art_test)
    target_include_directories(screens_art_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/libs/support)
    set_target_properties(screens_art_test PROPERTIES ENABLE_EXPORTS ON)
    add_dependencies(screens_art_test pictavo art_pictures)
  endif()
endif()
