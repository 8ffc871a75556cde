# The user data: records, the user file and the template profiles.
aqua_test(screens_userfile_test SOURCES userfile_test.cpp LIBS screens SANITIZE)
aqua_test(screens_templates_test SOURCES templates_test.cpp LIBS screens SANITIZE)
if(TARGET screens_templates_test AND TARGET template_users)
  add_dependencies(screens_templates_test template_users)
endif()
