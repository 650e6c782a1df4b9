# The end-to-end suite under Wine, registered in the host build's ctest (label
# e2e) when the Windows build that holds orb.exe and orbdrive.exe is named:
#   cmake --preset host -DORB_WINDOWS_BUILD_DIR=<windows build dir>
# Each group is one ctest test; the groups of one lane share a Wine prefix
# (created once in <host build>/e2e/laneN) and take turns.
set(ORB_WINDOWS_BUILD_DIR "" CACHE PATH "Windows build with orb.exe and orbdrive.exe, for the e2e tests")

if(ORB_WINDOWS_BUILD_DIR AND EXISTS "${ORB_WINDOWS_BUILD_DIR}" AND TARGET regsim)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # Three lanes, each with a Wine prefix (and display) of its own, run side by
  # side; the groups of a lane take turns in it. A group is in the lane that
  # evens out the lanes' times.
  set(ORB_E2E_LANE_1 soak commands session modem fields help dpi)
  set(ORB_E2E_LANE_2 live trends link_loss journal stale instances locale)
  set(ORB_E2E_LANE_3 records alarms rounds history startup settings closing)
  foreach(lane 1 2 3)
    foreach(group IN LISTS ORB_E2E_LANE_${lane})
      add_test(NAME e2e.${group}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_e2e.py
          --orb ${ORB_WINDOWS_BUILD_DIR}/src/win32/orb.exe
          --driver ${ORB_WINDOWS_BUILD_DIR}/tests/e2e/orbdrive.exe
          --regsim $<TARGET_FILE:regsim>
          --work ${CMAKE_BINARY_DIR}/e2e/lane${lane}
          ${group})
      set_tests_properties(e2e.${group} PROPERTIES
        LABELS e2e
        TIMEOUT 600
        RESOURCE_LOCK orb_e2e_lane_${lane})
    endforeach()
  endforeach()
elseif(ORB_WINDOWS_BUILD_DIR)
  message(STATUS "e2e tests not registered: no Windows build in ${ORB_WINDOWS_BUILD_DIR}")
endif()
