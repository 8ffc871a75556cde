# The renderer core (slots, device objects, view set-up) and its four shaders on the CPU interpreter.
aqua_test(tank_renderer_core_test
  SOURCES renderer_core_test.cpp renderer_shaders_test.cpp
  LIBS tank tank_content journal d3d9 d3dx9 headless_frames
  ENV SDL_VIDEODRIVER=dummy)
