# The buttons that only make the character talk or be quiet.
talvoro_add_test(spokencommands
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_spokencommands.cpp
    LIBRARIES talvoro_character)
