# The buttons that only make the character talk or be quiet.
target_sources(talvoro_character PRIVATE
    spokencommands.cpp spokencommands.h)
