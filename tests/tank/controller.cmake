# The tank controller: engine and renderer in step, models, fish and objects, the frame.
aqua_test(tank_controller_test SANITIZE
  SOURCES controller_models_test.cpp controller_scene_test.cpp controller_frame_test.cpp
  LIBS tank tank_content journal d3d9 d3dx9 headless_frames
  ENV SDL_VIDEODRIVER=dummy)
