// SPDX-License-Identifier: GPL-3.0-or-later
// How fast the character's voice is: synthesis time against the length of the speech for every
// line the game says, the delay from a request to its first sound, and how long an answer and
// the next question take to say.
#include "flitesynthesis.h"
#include "memoryaudiooutput.h"
#include "sinkaudiooutput.h"
#include "speakingcharacter.h"
#include "speechclip.h"
#include "stillfigure.h"
#include "synthesiser.h"
#include "textnormaliser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const char *const GameLines[] = {
    // greeting
    "Hello", "I've got 10 piece of black paper which cover a picture", "What ?",
    "Picture about what?", "even I don't know", "But I'm sure It's a great stuff",
    "1 point per 1 piece ok?", "Please click Start buttom to begin",
    // the drill
    "Start", "Correct", "Incorrect", "No score", "time up", "You have to click start to begin",
    // verdicts
    "I think", "really poor", "Keep trying", "Your score is 1", "Quite bad!", "Your score is 2",
    "Ok Do it again", "Your score is 3", "You have to do more practice", "Your score is 4",
    "Poor man", "You Death!", "Your score is 5", "Ok not bad", "Your score is 6",
    "Keep up good working !", "Your score is 7", "You did it again !", "great really great",
    "Surprise me !", "9 is your score", "surprise surprise surprise !",
    "Your score is Perfect 10 !", "You are unbelievable !", "You can go to next level",
    "Password is garpu", "Password is tulvoni", "Password is moru", "Password is zep",
    "Password is dravo", "password is dravo",
    // how to play, about
    "When I say something", "You have to type it", "And Press Enter", "That's all",
    "I think only two guy did", "The first one is Quembly ", "and ...", "Let me think",
    "How could I forgot?",
    // numbers, the longest to say among them
    "0,000", "0,352", "7,352", "99,999", "777,777", "999,999"
};

VoiceSettings characterVoice()
{
    VoiceSettings voice;
    if (const QByteArray rate = qgetenv("TALVORO_BENCH_RATE"); !rate.isEmpty())
        voice.rate = rate.toDouble();
    return voice;
}

void synthesise(benchmark::State &state, const QString &text)
{
    const QString words = TextNormaliser::normalise(text);
    const VoiceSettings voice = characterVoice();
    int audioMs = 0;
    for (auto _ : state) {
        srand(1);
        audioMs = Synthesiser::synthesise(words, voice).durationMs();
        benchmark::DoNotOptimize(audioMs);
    }
    state.counters["audio_ms"] = audioMs;
    // Seconds of speech made per second of synthesis.
    state.counters["x_realtime"] =
        benchmark::Counter(audioMs / 1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}

/** @brief Plays at the pace of a real speaker, and notes when the first sound arrived. */
class ClockedOutput : public MemoryAudioOutput
{
public:
    ClockedOutput()
        : MemoryAudioOutput(Pace::RealTime)
    { }
    void append(const QByteArray &pcm) override
    {
        if (!m_firstSound.isValid())
            m_firstSound.start();
        MemoryAudioOutput::append(pcm);
    }

    QElapsedTimer m_firstSound;
};

struct Rig
{
    // On the real sound server, or on a clock that plays like one.
    explicit Rig(bool sink = false)
    {
        auto clocked = std::make_unique<ClockedOutput>();
        audio = clocked.get();
        std::unique_ptr<AudioOutput> output = std::move(clocked);
        if (sink)
            output = std::make_unique<SinkAudioOutput>();
        character =
            std::make_unique<SpeakingCharacter>(std::make_unique<StillFigure>(), std::move(output),
                                                std::make_unique<FliteSynthesis>(characterVoice()));
    }
    ClockedOutput *audio;
    std::unique_ptr<SpeakingCharacter> character;
};

// From speak() to the first PCM handed to the output, with the character idle.
void speakToFirstSound(benchmark::State &state)
{
    Rig rig;
    QEventLoop loop;
    for (auto _ : state) {
        rig.character->stop();
        rig.audio->m_firstSound.invalidate();
        QElapsedTimer clock;
        clock.start();
        rig.character->speak(QStringLiteral("7,352"));
        while (!rig.audio->m_firstSound.isValid())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime((clock.nsecsElapsed() - rig.audio->m_firstSound.nsecsElapsed())
                               / 1e9);
    }
}

// From Enter (the answer's reply and the next number queued together) to the last sample of
// the number, played at the speed of sound.
void answerThenNumber(benchmark::State &state, const char *reply, const char *number, bool sink)
{
    Rig rig(sink);
    QEventLoop loop;
    bool idle = false;
    QObject::connect(rig.character.get(), &Character::idle, [&] { idle = true; });
    for (auto _ : state) {
        idle = false;
        QElapsedTimer clock;
        clock.start();
        rig.character->speak(QString::fromLatin1(reply));
        rig.character->speak(QString::fromLatin1(number));
        while (!idle)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (const char *line : GameLines) {
        const QString text = QString::fromLatin1(line);
        benchmark::RegisterBenchmark(("synthesise/\"" + text.toStdString() + "\"").c_str(),
                                     [text](benchmark::State &state) { synthesise(state, text); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("speak_to_first_pcm", speakToFirstSound)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(30);
    // The sound server adds its buffer (about a tenth of a second) before the last sample is
    // heard; measured only where one runs.
    const bool sink = SinkAudioOutput().isAvailable(nullptr);
    for (const char *reply : { "Correct", "Incorrect", "No score" }) {
        for (const char *number : { "999,999", "777,777" }) {
            for (const bool onSink : { false, true }) {
                if (onSink && !sink)
                    continue;
                const std::string name = std::string("enter_to_last_sample/") + reply + "+" + number
                    + (onSink ? "/sound_server" : "/clock");
                benchmark::RegisterBenchmark(name.c_str(),
                                             [=](benchmark::State &state) {
                                                 answerThenNumber(state, reply, number, onSink);
                                             })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(3);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
