# The peak heap of the file readers on hostile files, over a counting malloc (so not in the sanitizer
# build, whose allocator is its own).
aqua_test(reader_memory_test SOURCES reader_memory_test.cpp ${CMAKE_SOURCE_DIR}/tests/common/PeakHeap.cpp
          LIBS screens dib dmusic win32
          ENV SDL_VIDEODRIVER=dummy "AQUA_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-tmp/registry-reader-memory")
if(TARGET reader_memory_test)
  target_include_directories(reader_memory_test PRIVATE ${CMAKE_SOURCE_DIR}/platform/win32/src
                             ${CMAKE_SOURCE_DIR}/platform/dmusic/src)
  add_dependencies(reader_memory_test lexis help_pages template_users tank_content_files)
endif()
