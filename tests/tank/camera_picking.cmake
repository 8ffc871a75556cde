# The renderer's camera, tank geometry, fog, item preview and picking with the recording device.
aqua_test(tank_camera_test
  SOURCES camera_test.cpp preview_test.cpp picking_test.cpp
  LIBS tank tank_content journal d3d9 d3dx9 headless_frames
  ENV SDL_VIDEODRIVER=dummy)
