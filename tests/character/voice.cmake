# The character's voice: text, synthesis, audio output and the request queue.
talvoro_add_test(textnormaliser
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_textnormaliser.cpp
    LIBRARIES talvoro_character)
talvoro_add_test(speechqueue
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_speechqueue.cpp ${CMAKE_CURRENT_LIST_DIR}/fakefigure.h
    LIBRARIES talvoro_character)
