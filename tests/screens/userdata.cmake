# The user data: records, the user file and the template profiles.
aqua_test(screens_userfile_test SOURCES userfile_test.cpp LIBS screens SANITIZE
          ENV "AQUA_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-tmp/registry-screens-userfile" SDL_VIDEODRIVER=dummy)
aqua_test(screens_templates_test SOURCES templates_test.cpp LIBS screens SANITIZE)
if(TARGET screens_templates_test AND TARGET template_users)
  add_dependencies(screens_templates_test template_users)
endif()
