# Zindrel on the real display and sound server: appear, speak, move, stop.
talvoro_add_test(characterdemo SESSION DISPLAY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_characterdemo.cpp
    LIBRARIES talvoro_character)
