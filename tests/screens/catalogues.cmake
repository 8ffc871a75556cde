# The catalogues: scans over folders written by the tests, and the tank-scene bridge on the recording
# device with the program folder's content.
aqua_test(screens_catalogue_scan_test SANITIZE
  SOURCES catalogue_scan_test.cpp
  LIBS screens shell
  ENV "AQUA_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-tmp/registry-screens-catalogues")
aqua_test(screens_tank_scene_bridge_test SANITIZE
  SOURCES tank_scene_bridge_test.cpp
  LIBS screens shell tank d3d9 d3dx9 headless_frames journal
  ENV SDL_VIDEODRIVER=dummy "AQUA_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-tmp/registry-screens-bridge")
foreach(test screens_catalogue_scan_test screens_tank_scene_bridge_test)
  if(TARGET ${test})
    target_include_directories(${test} PRIVATE ${CMAKE_SOURCE_DIR}/tests/screens ${CMAKE_SOURCE_DIR}/tests/tank)
    add_dependencies(${test} tank_content_files)
  endif()
endforeach()
