# Helpers shared by every folder's CMakeLists.

# Compile settings every target of the project uses.
add_library(dunmora_base INTERFACE)
target_include_directories(dunmora_base INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(dunmora_base INTERFACE
  QT_NO_KEYWORDS QT_DISABLE_DEPRECATED_BEFORE=0x060400)
target_compile_options(dunmora_base INTERFACE -Wall -Wextra -Wno-unused-parameter)

# A list of sanitizers for -fsanitize=, for example address,undefined; empty builds without.
# Set for the whole tree so that every target, tests and benchmarks too, is instrumented alike.
# Undefined behaviour aborts instead of printing and going on, so that a test fails on it.
set(DUNMORA_SANITIZE "" CACHE STRING "Sanitizers to build with (a list for -fsanitize=)")
if(DUNMORA_SANITIZE)
  string(REPLACE ";" "," _dunmora_sanitize "${DUNMORA_SANITIZE}")
  add_compile_options(-fsanitize=${_dunmora_sanitize} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_dunmora_sanitize})
  if(_dunmora_sanitize MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
  # Lets a test that measures the process's own memory know that the shadow memory and the
  # allocator's quarantine count in it.
  add_compile_definitions(DUNMORA_SANITIZED)
endif()

# The product's own code says which encoding every text conversion uses. Tests, which spell
# their expectations as plain literals, are left out.
set(DUNMORA_STRICT_TEXT QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY)

# dunmora_program(<name> <sources...>): one of the programs laid out in AppFolder.
function(dunmora_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE dunmora_base)
  target_compile_definitions(${name} PRIVATE ${DUNMORA_STRICT_TEXT})
endfunction()

# dunmora_core_library(<name> <sources...>): a folder's logic. It may link Qt Core and
# Network only; dunmora_check_core_targets() refuses anything that brings in a window system.
function(dunmora_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC dunmora_base Qt6::Core Qt6::Network)
  target_compile_definitions(${name} PRIVATE ${DUNMORA_STRICT_TEXT})
  set_property(GLOBAL APPEND PROPERTY DUNMORA_CORE_TARGETS ${name})
endfunction()

# dunmora_ui_library(<name> <sources...>): a folder's windows.
function(dunmora_ui_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC dunmora_base Qt6::Core Qt6::Gui Qt6::Widgets)
  target_compile_definitions(${name} PRIVATE ${DUNMORA_STRICT_TEXT})
endfunction()

set(_dunmora_forbidden_in_core
  "^Qt6?::(Gui|Widgets|WebEngine.*|Multimedia.*|OpenGL.*|Quick.*|Svg.*)$")

function(_dunmora_collect_links target out_var)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(link IN LISTS links)
      # Qt's exported targets wrap some entries in generator expressions.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET "${link}")
        continue()
      endif()
      get_target_property(aliased ${link} ALIASED_TARGET)
      if(aliased)
        set(link ${aliased})
      endif()
      list(APPEND queue ${link})
      list(APPEND ${out_var} ${link})
    endforeach()
  endwhile()
  set(${out_var} ${${out_var}} PARENT_SCOPE)
endfunction()

# Fails the configure step when a _core target reaches a window-system module.
function(dunmora_check_core_targets)
  get_property(cores GLOBAL PROPERTY DUNMORA_CORE_TARGETS)
  foreach(core IN LISTS cores)
    set(all "")
    _dunmora_collect_links(${core} all)
    foreach(link IN LISTS all)
      if(link MATCHES "${_dunmora_forbidden_in_core}" OR link MATCHES
         "^Qt6?(Gui|Widgets|WebEngine|Multimedia)")
        message(FATAL_ERROR
          "${core} links ${link}: logic targets may link Qt Core and Network only")
      endif()
    endforeach()
  endforeach()
endfunction()

# The runtime folder of every test run: without one Qt makes /tmp/runtime-<user> and leaves
# it there.
set(DUNMORA_TEST_RUNTIME ${CMAKE_BINARY_DIR}/tests/runtime)
file(MAKE_DIRECTORY ${DUNMORA_TEST_RUNTIME})
file(CHMOD ${DUNMORA_TEST_RUNTIME} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# dunmora_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI])
# One Qt Test executable run by ctest. GUI tests run on the offscreen platform.
function(dunmora_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE dunmora_base Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen" "DUNMORA_APP_FOLDER=${DUNMORA_APP_FOLDER}"
    "XDG_RUNTIME_DIR=${DUNMORA_TEST_RUNTIME}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  # The program honours the user's proxy; a test's requests go only to its own servers on
  # 127.0.0.1, whatever proxy the machine that runs it names.
  set(no_proxy_env "")
  foreach(variable http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy
                   NO_PROXY)
    list(APPEND no_proxy_env "${variable}=unset:")
  endforeach()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "${no_proxy_env}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
