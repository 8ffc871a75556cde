# The shop and the user calendar: the calendar on a program object without a window (a tank controller
# without a device for the weekly catch-up); the shop's screens on the started program.
aqua_test(screens_calendar_test SANITIZE SOURCES calendar_test.cpp LIBS screens shell tank)
# The shop's screens through the program's frames.
aqua_test(screens_shop_test SOURCES shop_test.cpp LIBS screen_fixture)
