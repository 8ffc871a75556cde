# Input methods: a scripted input method in place of the layer's imm32, driving the name entry of the
# user creation through the input-method messages.
aqua_test(screens_ime_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ime_test.cpp LIBS screen_fixture)
# The same name entry with IBus and its Japanese engine on Xvfb, where they are installed (skipped else).
aqua_test(screens_ime_ibus_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ime_ibus_test.cpp LIBS screen_fixture)
if(TARGET screens_ime_ibus_test)
  add_test(NAME ImeIbusSession.RomajiTypedIntoTheProfileName
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/ime_ibus_session.sh $<TARGET_FILE:screens_ime_ibus_test>)
  set_tests_properties(ImeIbusSession.RomajiTypedIntoTheProfileName PROPERTIES SKIP_RETURN_CODE 77
                       ENVIRONMENT "AQUA_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp" RUN_SERIAL TRUE)
endif()
