# The frame render with the recording device: lights, beams, render list, constants, counters and
# the render stages with their journal trace.
aqua_test(tank_frame_render_test
  SOURCES frame_render_test.cpp frame_stages_test.cpp
  LIBS tank tank_content journal d3d9 d3dx9 headless_frames
  ENV SDL_VIDEODRIVER=dummy)
# One frame on the OpenGL back end.
aqua_test(tank_frame_render_gl_test
  SOURCES frame_render_gl_test.cpp
  LIBS tank tank_content journal d3d9 d3dx9 headless_frames
  ENV SDL_VIDEODRIVER=dummy)
# A fixed frame on the OpenGL back end against its reference picture.
aqua_test(tank_frame_reference_gl_test
  SOURCES frame_reference_gl_test.cpp
  LIBS tank tank_content journal d3d9 d3dx9 headless_frames
  ENV SDL_VIDEODRIVER=dummy)
