// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program in one process, as it starts for a player: the real window, drill,
// start-up, character (figure, flite voice, audio sink thread) and sound server. Only the
// random numbers are fixed (every number is 999,999, the longest to say) and the character's
// audio output is watched on its way to the sink. Sound is timed where it is heard: at the
// capturing pipe sink.
#include "agent.h"
#include "audiooutput.h"
#include "characterfile.h"
#include "failurereporter.h"
#include "program.h"
#include "prompter.h"
#include "randomsource.h"
#include "sinkaudiooutput.h"
#include "sinklistener.h"
#include "speakingcharacter.h"
#include "startup.h"
#include "synthesiser.h"
#include "textnormaliser.h"
#include "waitfor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

constexpr std::int64_t Ms = 1000000;
constexpr int TimeoutMs = 30000;

/** @brief Passes everything to the real sink, noting when the first sound of a request left. */
class WatchedOutput : public AudioOutput
{
public:
    WatchedOutput()
        : m_sink(std::make_unique<SinkAudioOutput>())
    {
        connect(m_sink.get(), &AudioOutput::positionChanged, this, &AudioOutput::positionChanged);
        connect(m_sink.get(), &AudioOutput::finished, this, &AudioOutput::finished);
        connect(m_sink.get(), &AudioOutput::failed, this, &AudioOutput::failed);
    }
    bool isAvailable(QString *error) override { return m_sink->isAvailable(error); }
    void begin() override { m_sink->begin(); }
    void append(const QByteArray &pcm) override
    {
        if (m_firstPcm < 0)
            m_firstPcm = SinkListener::now();
        m_sink->append(pcm);
    }
    void finish() override { m_sink->finish(); }
    void stop() override { m_sink->stop(); }

    std::int64_t m_firstPcm = -1;

private:
    std::unique_ptr<SinkAudioOutput> m_sink;
};

/** @brief The real character's parts, with its audio output watched. */
class WatchedParts : public CharacterParts
{
public:
    std::unique_ptr<AudioOutput> makeAudio(const CharacterFile &) override
    {
        auto output = std::make_unique<WatchedOutput>();
        m_output = output.get();
        return output;
    }
    WatchedOutput *m_output = nullptr;
};

/** @brief The agent control, with the character's audio output watched. */
class WatchedCharacters : public AgentControl
{
public:
    WatchedCharacters()
        : WatchedCharacters(new WatchedParts)
    { }
    SpeakingCharacter *character()
    {
        return qobject_cast<SpeakingCharacter *>(AgentControl::character(Startup::characterId()));
    }
    WatchedOutput *output() const { return m_parts->m_output; }

private:
    explicit WatchedCharacters(WatchedParts *parts)
        : AgentControl(std::unique_ptr<CharacterParts>(parts))
        , m_parts(parts)
    { }
    WatchedParts *m_parts;
};

/** @brief Every draw is the highest: every number is 999,999 on the six-digit levels. */
class Nines : public RandomSource
{
public:
    double next() override { return 0.99999; }
};

class SilentPrompter : public Prompter
{
public:
    void showMessage(const QString &) override { }
};

class PrintingReporter : public FailureReporter
{
public:
    void report(const QString &message) override
    {
        std::fprintf(stderr, "gamebenchmark: %s\n", qPrintable(message));
    }
};

/** @brief Notes when the answer timer runs out, before the window hears of it. */
class ExpiryWatch : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            m_expired = SinkListener::now();
        return false;
    }
    std::int64_t m_expired = -1;
};

/** @brief Ticks as often as it can on the UI thread and keeps the longest gap between ticks. */
class Watchdog : public QObject
{
public:
    Watchdog()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const std::int64_t now = SinkListener::now();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_last = SinkListener::now();
        m_timer.start();
    }
    std::int64_t stop()
    {
        m_timer.stop();
        return std::max(m_longest, SinkListener::now() - m_last);
    }

private:
    QTimer m_timer;
    std::int64_t m_last = 0;
    std::int64_t m_longest = 0;
};

struct Bench
{
    WatchedCharacters characters;
    VoiceSettings voice; // the character's, for synthesising beside it
    Nines random;
    SilentPrompter prompter;
    PrintingReporter reporter;
    Program program{ characters, random, reporter, &prompter };
    MainWindow &window = program.window();
    SinkListener sink;

    template<typename T>
    T *find(const char *name)
    {
        return window.findChild<T *>(QString::fromLatin1(name));
    }
    QString label(const char *name) { return find<QLabel>(name)->text(); }
};

Bench *program = nullptr;

// Nothing queued, nothing playing, nothing heard for a moment.
bool settle()
{
    return waitFor(
        [] {
            return program->characters.character()->pendingRequests() == 0
                && program->sink.quietFor(300 * Ms);
        },
        TimeoutMs);
}

// A game on the six-digit timed level with a question waiting for its answer.
bool questionWaiting()
{
    Bench &p = *program;
    if (!p.find<QRadioButton>("Option6")->isChecked()) {
        p.find<QLineEdit>("txtSubmit")->setText(QStringLiteral("zep"));
        p.find<QPushButton>("cmdSubmit")->click();
        p.find<QRadioButton>("Option6")->click();
    }
    if (p.label("lblplay") != QLatin1String("on") || p.label("lblQ") == QLatin1String("10"))
        p.find<QPushButton>("cmdBegin")->click();
    return settle();
}

void enter(const QString &answer)
{
    QLineEdit *text1 = program->find<QLineEdit>("Text1");
    text1->setText(answer);
    QTest::keyClick(text1, Qt::Key_Return);
}

// Enter with the right answer on a timed level: "Correct", then the next number, 999,999.
void timedTurn(benchmark::State &state)
{
    Bench &p = *program;
    std::vector<double> firstPcm, synthesis, lastSample;
    for (auto _ : state) {
        if (!questionWaiting())
            return state.SkipWithError("the character never fell silent");
        p.characters.output()->m_firstPcm = -1;
        const std::int64_t start = SinkListener::now();
        enter(p.label("Label2"));
        std::int64_t heard = -1;
        if (!waitFor([&] { return (heard = p.sink.firstSoundAfter(start)) >= 0; }, TimeoutMs))
            return state.SkipWithError("no sound reached the capturing sink");
        state.SetIterationTime(double(heard - start) / 1e9);
        if (!settle())
            return state.SkipWithError("the character never fell silent");
        firstPcm.push_back(double(p.characters.output()->m_firstPcm - start) / Ms);
        lastSample.push_back(double(p.sink.lastSound() - start) / Ms);
        // The floor for the first sound leaving: flite making the whole reply, measured now
        // that nothing else runs.
        const QString words = TextNormaliser::normalise(QStringLiteral("Correct"));
        const std::int64_t before = SinkListener::now();
        Synthesiser::synthesise(words, p.voice);
        synthesis.push_back(double(SinkListener::now() - before) / Ms);
    }
    const auto mean = [](const std::vector<double> &v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return v.empty() ? 0 : sum / double(v.size());
    };
    state.counters["first_pcm_ms"] = mean(firstPcm);
    state.counters["synthesis_ms"] = mean(synthesis);
    state.counters["last_sample_ms"] = mean(lastSample);
}

// The answer timer on a timed level: 9500 ms from Start, 6500 ms from an answer.
void answerTimer(benchmark::State &state, bool first)
{
    Bench &p = *program;
    ExpiryWatch watch;
    p.find<QTimer>("Timer1")->installEventFilter(&watch);
    const int interval = first ? Drill::FirstQuestionInterval : Drill::LaterQuestionInterval;
    for (auto _ : state) {
        if (!questionWaiting())
            return state.SkipWithError("the character never fell silent");
        if (first) {
            // Only a game begun from rest gets the longer countdown: finish this one at once.
            while (p.label("lblplay") == QLatin1String("on"))
                enter(p.label("Label2"));
            p.find<QPushButton>("Command6")->click(); // SHuT Up!
            if (!settle())
                return state.SkipWithError("the character never fell silent");
        }
        watch.m_expired = -1;
        const std::int64_t start = SinkListener::now();
        if (first)
            p.find<QPushButton>("cmdBegin")->click();
        else
            enter(p.label("Label2"));
        if (!waitFor([&] { return watch.m_expired >= 0; }, interval + 5000))
            return state.SkipWithError("the answer timer never ran out");
        state.SetIterationTime(double(watch.m_expired - start) / 1e9);
        state.counters["error_ms"] = double(watch.m_expired - start) / Ms - interval;
    }
    p.find<QTimer>("Timer1")->removeEventFilter(&watch);
}

QString prose(qsizetype size)
{
    const QString sentence = QStringLiteral(
        "On day 7,352 of the voyage the lookout saw land, and nobody believed him at first. "
        "He said it again; then the whole crew ran to the rail to look.\n");
    QString text;
    text.reserve(size + sentence.size());
    while (text.size() < size)
        text += sentence;
    return text;
}

// ReAd It pressed with this much text in the box: the longest the UI thread was busy, and
// when the first sound was heard.
void readAloud(benchmark::State &state, qsizetype size)
{
    Bench &p = *program;
    const QString text = size > 200 ? prose(size) : prose(1).left(size);
    auto *text2 = p.find<QPlainTextEdit>("Text2");
    text2->setPlainText(text);
    Watchdog watchdog;
    std::vector<double> stalls;
    for (auto _ : state) {
        if (!settle())
            return state.SkipWithError("the character never fell silent");
        watchdog.start();
        const std::int64_t start = SinkListener::now();
        p.find<QPushButton>("Command7")->click();
        std::int64_t heard = -1;
        if (!waitFor([&] { return (heard = p.sink.firstSoundAfter(start)) >= 0; }, TimeoutMs))
            return state.SkipWithError("no sound reached the capturing sink");
        // Keep watching while the reading goes on for a while.
        waitFor([] { return false; }, 1500);
        stalls.push_back(double(watchdog.stop()) / Ms);
        state.SetIterationTime(double(heard - start) / 1e9);
        p.find<QPushButton>("Command6")->click(); // SHuT Up!
    }
    state.counters["longest_stall_ms"] = *std::max_element(stalls.begin(), stalls.end());
    text2->clear();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Bench p;
    program = &p;
    const QByteArray fifo = qgetenv("TALVORO_SESSION_DIR") + "/capture.fifo";
    if (!p.sink.start(fifo.constData())) {
        std::fprintf(stderr, "gamebenchmark: cannot open %s\n", fifo.constData());
        return 1;
    }
    if (!p.program.start())
        return 1;
    QString error;
    const std::optional<CharacterFile> file =
        CharacterFile::read(CharacterFile::locate(Startup::characterId() + QStringLiteral(".acs"),
                                                  p.characters.searchPath(), &error),
                            &error);
    if (!file) {
        std::fprintf(stderr, "gamebenchmark: %s\n", qPrintable(error));
        return 1;
    }
    p.voice = file->voice();
    // Let the greeting end: it is not what is measured.
    p.characters.character()->stop();
    settle();

    benchmark::RegisterBenchmark("timed_turn/Correct+999,999", timedTurn)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(8);
    for (const bool first : { true, false })
        benchmark::RegisterBenchmark(first ? "answer_timer/9500" : "answer_timer/6500",
                                     [first](benchmark::State &s) { answerTimer(s, first); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3);
    for (const qsizetype size : { qsizetype(40), qsizetype(1) << 20 })
        benchmark::RegisterBenchmark(size > 40 ? "read_aloud/1MB" : "read_aloud/40B",
                                     [size](benchmark::State &s) { readAloud(s, size); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
