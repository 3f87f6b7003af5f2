# Character file, art, animator and the character's window.
target_sources(talvoro_character PRIVATE
    animatedfigure.cpp animatedfigure.h
    animator.cpp animator.h
    characterfile.cpp characterfile.h
    characterwindow.cpp characterwindow.h
    figure.cpp figure.h
    mouthshapes.cpp mouthshapes.h
    phoneme.h)
