# Input methods: a scripted input method in place of the layer's imm32, driving the name entry of the
# user creation through the input-method messages.
aqua_test(screens_ime_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ime_test.cpp LIBS screen_fixture)
