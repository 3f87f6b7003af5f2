// SPDX-License-Identifier: GPL-3.0-or-later
// The floor the character's first sound is held against: Qt TextToSpeech with its flite
// engine saying "Correct", from say() to the first sound heard at the capturing sink.
#include "sinklistener.h"
#include "waitfor.h"

#include <QCoreApplication>
#include <QTextToSpeech>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Set in main before any benchmark runs, and read by sayToSound through lambdas that capture
// nothing.
QTextToSpeech *speech = nullptr;
SinkListener *listener = nullptr;

constexpr int TimeoutMs = 10000;

void sayToSound(benchmark::State &state)
{
    for (auto _ : state) {
        if (!waitFor(
                [] {
                    // An iteration starts only once the engine is ready and the sink has heard
                    // 300000000 ns (0.3 s) of silence. This way the previous "Correct", or its
                    // tail, cannot be taken as this iteration's first sound.
                    return speech->state() == QTextToSpeech::Ready && listener->quietFor(300000000);
                },
                TimeoutMs))
            return state.SkipWithError("the speech engine never became ready");
        // Read just before say(), on the steady clock the listener stamps its samples with, so
        // heard minus start is a plain difference.
        const std::int64_t start = SinkListener::now();
        speech->say(QStringLiteral("Correct"));
        std::int64_t heard = -1;
        // The assignment inside the predicate keeps the time that was found. firstSoundAfter gives
        // -1 until a loud sample at or after start has arrived.
        if (!waitFor([&] { return (heard = listener->firstSoundAfter(start)) >= 0; }, TimeoutMs))
            return state.SkipWithError("no sound reached the capturing sink");
        // Manual time is given in seconds. For example, heard - start = 180000000 ns is reported
        // as 0.18 s.
        state.SetIterationTime(double(heard - start) / 1e9);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray fifo = qgetenv("TALVORO_SESSION_DIR") + "/capture.fifo";
    SinkListener sink;
    if (!sink.start(fifo.constData())) {
        std::fprintf(stderr, "ttsfloor: cannot open %s\n", fifo.constData());
        return 1;
    }
    listener = &sink;
    if (!QTextToSpeech::availableEngines().contains(QStringLiteral("flite"))) {
        std::fprintf(stderr,
                     "ttsfloor: Qt TextToSpeech has no flite engine "
                     "(install qt6-speech-flite-plugin)\n");
        return 1;
    }
    QTextToSpeech tts(QStringLiteral("flite"));
    speech = &tts;
    // The count is fixed at 10, since each run waits on real playback and on the silence after it.
    benchmark::RegisterBenchmark("qt_tts_say_to_sink", sayToSound)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
