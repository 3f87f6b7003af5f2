# Character file, art, animator and the character's window.
target_sources(talvoro_character PRIVATE
    characterfile.h
    figure.cpp figure.h
    phoneme.h)
