# Text normalisation, synthesis, audio output, the request queue, and AgentControl that loads characters.
target_sources(talvoro_character PRIVATE
    agent.cpp agent.h
    audiooutput.h
    flitesynthesis.cpp flitesynthesis.h
    memoryaudiooutput.cpp memoryaudiooutput.h
    sinkaudiooutput.cpp sinkaudiooutput.h
    speakingcharacter.cpp speakingcharacter.h
    speechclip.h
    speechsynthesis.h
    synthesiser.cpp synthesiser.h
    textnormaliser.cpp textnormaliser.h)
