# Text normalisation, synthesis, audio output, the request queue and the agent control.
target_sources(talvoro_character PRIVATE
    agent.h
    speaker.h
    textnormaliser.cpp textnormaliser.h)
