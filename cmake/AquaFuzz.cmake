# The libFuzzer targets of the file readers, for a build of their own configured with clang
# (-DAQUA_FUZZ=ON). A target is <fuzz folder>/<name>_fuzz.cpp with
#   <name>_fuzz.sources  one item a line: repository source files (globs allowed), "-I<folder>" (from the
#                        repository), "pkg:<module>" (pkg-config), "-l<library>" or "dll:<name>" (a run-time
#                        library the target loads from the "dlls" folder beside it: see aqua_fuzz_dll);
#   <name>_fuzz.seeds    seed files, repository paths (globs allowed; the builds' folders are inside the
#                        repository, so a seed may be a file of another build);
#   <name>_seeds.cpp     a program built with the same sources that writes seed inputs into the folder
#                        it is given;
#   <name>_seeds.sources more sources of that program only, in the same form;
#   <name>_fuzz.options  libFuzzer options on its first line, in place of -max_len=65536.
# Each target is a test "Fuzz.<name>" that runs it for AQUA_FUZZ_SECONDS on a fresh corpus of its seeds.
# A crash, leak, sanitizer report or timeout fails it.
set(AQUA_FUZZ_SECONDS 20 CACHE STRING "Seconds each libFuzzer target runs")
find_package(PkgConfig REQUIRED)

set(aqua_fuzz_includes)
foreach(pattern platform/*/include libs/*/include shell/include journal/include tank/include sim/include
                dib/include screens/include tests/common)
  file(GLOB found LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${pattern})
  foreach(dir IN LISTS found)
    if(IS_DIRECTORY ${dir})
      list(APPEND aqua_fuzz_includes ${dir})
    endif()
  endforeach()
endforeach()

set(aqua_fuzz_flags -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Wno-psabi)

# The run-time libraries a target may load, built from the program's sources and instrumented like the
# targets (coverage, address and undefined-behaviour checks; the sanitizer runtimes come from the target).
# As in the program, each carries a hidden copy of the system layer and exports only its entry points.
set(aqua_fuzz_dll_CofferU_sources libs/coffer/src/*.cpp)
set(aqua_fuzz_dll_CofferU_defines COFFER_BUILDING_LIBRARY)
set(aqua_fuzz_dll_CofferU_libs z)
set(aqua_fuzz_dll_PictavoU_sources libs/pictavo/src/*.cpp)
set(aqua_fuzz_dll_PictavoU_defines PICTAVO_BUILDING_LIBRARY)
set(aqua_fuzz_dll_PictavoU_libs pkg:libpng)

# The system layer the libraries link, once for all.
function(aqua_fuzz_system_layer)
  if(TARGET aqua_fuzz_win32)
    return()
  endif()
  file(GLOB sources ${CMAKE_SOURCE_DIR}/platform/win32/src/*.cpp)
  add_library(aqua_fuzz_win32 STATIC ${sources})
  target_include_directories(aqua_fuzz_win32 PRIVATE ${aqua_fuzz_includes})
  target_compile_options(aqua_fuzz_win32 PRIVATE -g -O1 -fsanitize=fuzzer-no-link,address,undefined
                         -fno-sanitize-recover=undefined -Wno-psabi)
  set_target_properties(aqua_fuzz_win32 PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# aqua_fuzz_dll(<name> <folder> <result variable>): the library <name>.dll in <folder>/dlls.
function(aqua_fuzz_dll name folder result)
  if(NOT DEFINED aqua_fuzz_dll_${name}_sources)
    message(FATAL_ERROR "fuzz: no run-time library ${name}")
  endif()
  get_filename_component(folder_name ${folder} NAME)
  set(target aqua_fuzz_${folder_name}_${name})
  set(${result} ${target} PARENT_SCOPE)
  if(TARGET ${target})
    return()
  endif()
  aqua_fuzz_system_layer()
  set(sources)
  foreach(pattern IN LISTS aqua_fuzz_dll_${name}_sources)
    file(GLOB found ${CMAKE_SOURCE_DIR}/${pattern})
    list(APPEND sources ${found})
    get_filename_component(src_dir ${CMAKE_SOURCE_DIR}/${pattern} DIRECTORY)
  endforeach()
  set(libs)
  foreach(lib IN LISTS aqua_fuzz_dll_${name}_libs)
    if(lib MATCHES "^pkg:(.+)$")
      set(module ${CMAKE_MATCH_1})
      string(MAKE_C_IDENTIFIER "aqua_fuzz_${module}" id)
      if(NOT TARGET PkgConfig::${id})
        pkg_check_modules(${id} REQUIRED IMPORTED_TARGET GLOBAL ${module})
      endif()
      list(APPEND libs PkgConfig::${id})
    else()
      list(APPEND libs ${lib})
    endif()
  endforeach()
  add_library(${target} SHARED ${sources})
  target_include_directories(${target} PRIVATE ${src_dir} ${aqua_fuzz_includes})
  target_compile_definitions(${target} PRIVATE ${aqua_fuzz_dll_${name}_defines})
  target_compile_options(${target} PRIVATE -g -O1 -fsanitize=fuzzer-no-link,address,undefined
                         -fno-sanitize-recover=undefined -Wno-psabi)
  target_link_options(${target} PRIVATE -fsanitize=address,undefined -Wl,--exclude-libs,ALL)
  target_link_libraries(${target} PRIVATE aqua_fuzz_win32 ${libs} dl pthread)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ".dll" NO_SONAME ON LIBRARY_OUTPUT_DIRECTORY ${folder}/dlls
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Reads <name>_fuzz.sources into <prefix>_sources, <prefix>_includes, <prefix>_libs and <prefix>_dlls.
function(aqua_fuzz_read_sources file prefix)
  set(sources)
  set(includes)
  set(libs)
  set(dlls)
  if(EXISTS ${file})
    file(STRINGS ${file} lines)
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      if(line STREQUAL "" OR line MATCHES "^#")
        continue()
      elseif(line MATCHES "^pkg:(.+)$")
        set(module ${CMAKE_MATCH_1})
        string(MAKE_C_IDENTIFIER "aqua_fuzz_${module}" id)
        if(NOT TARGET PkgConfig::${id})
          pkg_check_modules(${id} REQUIRED IMPORTED_TARGET GLOBAL ${module})
        endif()
        list(APPEND libs PkgConfig::${id})
      elseif(line MATCHES "^-I(.+)$")
        list(APPEND includes ${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_1})
      elseif(line MATCHES "^-l(.+)$")
        list(APPEND libs ${CMAKE_MATCH_1})
      elseif(line MATCHES "^dll:(.+)$")
        list(APPEND dlls ${CMAKE_MATCH_1})
      else()
        file(GLOB found ${CMAKE_SOURCE_DIR}/${line})
        if(NOT found)
          message(FATAL_ERROR "${file}: no source matches ${line}")
        endif()
        list(APPEND sources ${found})
      endif()
    endforeach()
  endif()
  set(${prefix}_sources ${sources} PARENT_SCOPE)
  set(${prefix}_includes ${includes} PARENT_SCOPE)
  set(${prefix}_libs ${libs} PARENT_SCOPE)
  set(${prefix}_dlls ${dlls} PARENT_SCOPE)
endfunction()

# aqua_fuzz_folder(<fuzz folder>): every <name>_fuzz.cpp there, built into fuzz/<test folder>/.
function(aqua_fuzz_folder dir)
  get_filename_component(parent ${dir} DIRECTORY)
  get_filename_component(folder ${parent} NAME)
  set(out ${CMAKE_BINARY_DIR}/fuzz/${folder})
  file(GLOB fuzz_sources ${dir}/*_fuzz.cpp)
  foreach(fuzz_source IN LISTS fuzz_sources)
    get_filename_component(target ${fuzz_source} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${target})
    aqua_fuzz_read_sources(${dir}/${target}.sources f)

    add_executable(${target} ${fuzz_source} ${f_sources})
    target_include_directories(${target} PRIVATE ${aqua_fuzz_includes} ${f_includes})
    target_compile_options(${target} PRIVATE ${aqua_fuzz_flags})
    target_compile_definitions(${target} PRIVATE FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${target} PRIVATE ${f_libs} dl pthread)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${out})
    if(f_dlls)
      # A host of run-time libraries: they call back into the target (the image loader's bitmaps).
      set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
      foreach(dll IN LISTS f_dlls)
        aqua_fuzz_dll(${dll} ${out} dll_target)
        add_dependencies(${target} ${dll_target})
      endforeach()
    endif()

    set(seeder "")
    if(EXISTS ${dir}/${name}_seeds.cpp)
      aqua_fuzz_read_sources(${dir}/${name}_seeds.sources s)
      add_executable(${name}_seeds ${dir}/${name}_seeds.cpp ${f_sources} ${s_sources})
      target_include_directories(${name}_seeds PRIVATE ${aqua_fuzz_includes} ${f_includes} ${s_includes})
      target_compile_options(${name}_seeds PRIVATE -O1 -Wno-psabi)
      target_link_libraries(${name}_seeds PRIVATE ${f_libs} ${s_libs} dl pthread)
      set_target_properties(${name}_seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${out})
      set(seeder $<TARGET_FILE:${name}_seeds>)
    endif()

    set(seeds)
    if(EXISTS ${dir}/${target}.seeds)
      file(STRINGS ${dir}/${target}.seeds lines)
      foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(NOT line STREQUAL "" AND NOT line MATCHES "^#")
          list(APPEND seeds ${line})
        endif()
      endforeach()
    endif()
    set(options -max_len=65536)
    if(EXISTS ${dir}/${target}.options)
      file(STRINGS ${dir}/${target}.options first LIMIT_COUNT 1)
      separate_arguments(options UNIX_COMMAND "${first}")
    endif()
    # Lists travel to the script joined by "|", since a ";" would split the test's command.
    string(REPLACE ";" "|" seeds "${seeds}")
    string(REPLACE ";" "|" options "${options}")
    add_test(NAME Fuzz.${name}
             COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${target}> -DSEEDER=${seeder} "-DSEEDS=${seeds}"
                     "-DOPTIONS=${options}" -DSECONDS=${AQUA_FUZZ_SECONDS} -DREPO=${CMAKE_SOURCE_DIR} -DOUT=${out}
                     -P ${CMAKE_SOURCE_DIR}/cmake/RunFuzz.cmake)
  endforeach()
endfunction()
