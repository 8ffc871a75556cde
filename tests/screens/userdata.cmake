# The user data: records, the user file and the template profiles.
aqua_test(screens_userfile_test SOURCES userfile_test.cpp LIBS screens SANITIZE)
