// SPDX-License-Identifier: GPL-3.0-or-later
// The floor the character's first sound is held against: Qt TextToSpeech with its flite
// engine saying "Correct", from say() to the first sound heard at the capturing sink.
#include "sinklistener.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextToSpeech>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

QTextToSpeech *speech = nullptr;
SinkListener *listener = nullptr;

// Runs the event loop until done() or the deadline; false on the deadline.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool quietFor(std::int64_t ns)
{
    return listener->heardUntil() - std::max<std::int64_t>(listener->lastSound(), 0) > ns;
}

void sayToSound(benchmark::State &state)
{
    for (auto _ : state) {
        if (!waitFor([] { return speech->state() == QTextToSpeech::Ready && quietFor(300000000); }))
            return state.SkipWithError("the speech engine never became ready");
        const std::int64_t start = SinkListener::now();
        speech->say(QStringLiteral("Correct"));
        std::int64_t heard = -1;
        if (!waitFor([&] { return (heard = listener->firstSoundAfter(start)) >= 0; }))
            return state.SkipWithError("no sound reached the capturing sink");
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
    benchmark::RegisterBenchmark("qt_tts_say_to_sink", sayToSound)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
