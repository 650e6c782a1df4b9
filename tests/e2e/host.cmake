# The end-to-end suite under Wine, registered in the host build's ctest (label
# e2e) when the Windows build that holds orb.exe and orbdrive.exe is named:
#   cmake --preset host -DORB_WINDOWS_BUILD_DIR=<windows build dir>
# One Wine prefix serves all groups (created once in <host build>/e2e), so the
# groups take turns; each group is one ctest test.
set(ORB_WINDOWS_BUILD_DIR "" CACHE PATH "Windows build with orb.exe and orbdrive.exe, for the e2e tests")

if(ORB_WINDOWS_BUILD_DIR AND EXISTS "${ORB_WINDOWS_BUILD_DIR}" AND TARGET regsim)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(ORB_E2E_GROUPS startup session link_loss settings instances commands live help fields stale modem rounds trends journal alarms records history locale closing soak dpi)
  foreach(group IN LISTS ORB_E2E_GROUPS)
    add_test(NAME e2e.${group}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_e2e.py
        --orb ${ORB_WINDOWS_BUILD_DIR}/src/win32/orb.exe
        --driver ${ORB_WINDOWS_BUILD_DIR}/tests/e2e/orbdrive.exe
        --regsim $<TARGET_FILE:regsim>
        --work ${CMAKE_BINARY_DIR}/e2e
        ${group})
    set_tests_properties(e2e.${group} PROPERTIES
      LABELS e2e
      TIMEOUT 600
      RESOURCE_LOCK orb_e2e_wine_prefix)
  endforeach()
elseif(ORB_WINDOWS_BUILD_DIR)
  message(STATUS "e2e tests not registered: no Windows build in ${ORB_WINDOWS_BUILD_DIR}")
endif()
