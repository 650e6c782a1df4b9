# The Win32 check programs of the Windows build, run under Wine by the host
# build's ctest (label win32) when that build is named, as for the e2e suite:
#   cmake --preset host -DORB_WINDOWS_BUILD_DIR=<windows build dir>
if(ORB_WINDOWS_BUILD_DIR AND EXISTS "${ORB_WINDOWS_BUILD_DIR}")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  foreach(check serial_port:serialcheck command_line:commandlinecheck file_names:filenamescheck
          tapi_dialler:tapicheck record_files:recordfilescheck)
    string(REPLACE ":" ";" parts ${check})
    list(GET parts 0 name)
    list(GET parts 1 program)
    add_test(NAME win32.${name}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_under_wine.py
        --prefix ${CMAKE_BINARY_DIR}/win32-prefix ${ORB_WINDOWS_BUILD_DIR}/tests/win32/${program}.exe)
    set_tests_properties(win32.${name} PROPERTIES LABELS win32 TIMEOUT 400
      RESOURCE_LOCK orb_win32_wine_prefix)
  endforeach()
elseif(ORB_WINDOWS_BUILD_DIR)
  message(STATUS "win32 checks not registered: no Windows build in ${ORB_WINDOWS_BUILD_DIR}")
endif()
