# The character's voice: text, synthesis, audio output and the request queue.
talvoro_add_test(textnormaliser
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_textnormaliser.cpp
    LIBRARIES talvoro_character)
