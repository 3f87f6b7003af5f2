# The character's voice: synthesis, audio output and the request queue.
talvoro_add_test(speechqueue
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_speechqueue.cpp ${CMAKE_CURRENT_LIST_DIR}/fakefigure.h
    LIBRARIES talvoro_character)
talvoro_add_test(voiceplayback
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_voiceplayback.cpp
    LIBRARIES talvoro_character)
target_compile_definitions(tst_voiceplayback PRIVATE
    TALVORO_CHARACTER_SOURCE="${CMAKE_SOURCE_DIR}/assets/character/Zindrel.acs")
talvoro_add_test(voicesession SESSION STACKS pulseaudio pipewire
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_voicesession.cpp ${CMAKE_CURRENT_LIST_DIR}/fakefigure.h
    LIBRARIES talvoro_character)
talvoro_add_test(charactertool
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_charactertool.cpp
    LIBRARIES Qt6::Core)
add_dependencies(tst_charactertool talvoro-character)
target_compile_definitions(tst_charactertool PRIVATE
    TALVORO_CHARACTER_TOOL="$<TARGET_FILE:talvoro-character>"
    TALVORO_CHARACTER_SOURCE="${CMAKE_SOURCE_DIR}/assets/character/Zindrel.acs")
# How the listening tests tell what was heard: the matcher itself, on sounds spoiled as busy
# sound servers spoil them.
talvoro_add_test(speechmatch
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_speechmatch.cpp
    LIBRARIES talvoro_character)
target_compile_definitions(tst_speechmatch PRIVATE
    TALVORO_CHARACTER_SOURCE="${CMAKE_SOURCE_DIR}/assets/character/Zindrel.acs")
