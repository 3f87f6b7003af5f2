// SPDX-License-Identifier: GPL-3.0-or-later
#include "capturereader.h"
#include "fakefigure.h"
#include "flitesynthesis.h"
#include "sinkaudiooutput.h"
#include "speakingcharacter.h"
#include "speechmatch.h"
#include "synthesiser.h"
#include "textnormaliser.h"

#include <QSignalSpy>
#include <QTest>

#include <cstdlib>

namespace {

// WirePlumber suspends an idle output after 5 s, PulseAudio's suspend-on-idle module after 5 s
// too; the fault was seen after about 9 s of silence.
constexpr int IdleLongerThanSuspendMs = 10000;

} // namespace

/** @brief Real speech through the private sound server, listened to at its capturing sink. */
class TestVoiceSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void speaksTheTextItWasGiven();
    void stopCutsTheSoundAtOnce();
    void runningDryIsNoEnd();
    void soundShorterThanTheBufferIsHeard();
    void soundAfterAPauseIsHeardWhole_data();
    void soundAfterAPauseIsHeardWhole();

private:
    CaptureReader m_capture;
    FakeFigure *m_figure = nullptr;
    std::unique_ptr<SpeakingCharacter> m_character;
};

void TestVoiceSession::initTestCase()
{
    const QByteArray dir = qgetenv("TALVORO_SESSION_DIR");
    QVERIFY2(!dir.isEmpty(), "runs only inside the test session");
    QVERIFY(setDefaultSink(QStringLiteral("capture")));
    QVERIFY(m_capture.start(dir + "/capture.fifo"));
}

void TestVoiceSession::init()
{
    auto figure = std::make_unique<FakeFigure>();
    m_figure = figure.get();
    m_character =
        std::make_unique<SpeakingCharacter>(std::move(figure), std::make_unique<SinkAudioOutput>(),
                                            std::make_unique<FliteSynthesis>(VoiceSettings()));
    QString error;
    QVERIFY2(m_character->show(true, &error), qPrintable(error));
    m_figure->finishAppearing();
}

void TestVoiceSession::cleanup()
{
    m_character.reset();
}

void TestVoiceSession::cleanupTestCase()
{
    setDefaultSink(QStringLiteral("quiet"));
    m_capture.stop();
}

void TestVoiceSession::speaksTheTextItWasGiven()
{
    QSignalSpy idle(m_character.get(), &Character::idle);
    m_capture.take();
    m_character->speak(QStringLiteral("7,352"));
    QTRY_COMPARE_WITH_TIMEOUT(idle.count(), 1, 15000);
    QTest::qWait(300); // the pipe sink writes in real time: let the tail through
    const QByteArray heard = m_capture.take();

    // The same words, synthesised here, are what came out of the speaker;
    // another number is not.
    const SpeechClip expected = Synthesiser::synthesise(
        TextNormaliser::normalise(QStringLiteral("7,352")), VoiceSettings());
    const SpeechClip other = Synthesiser::synthesise(
        TextNormaliser::normalise(QStringLiteral("4,186")), VoiceSettings());
    const double match = bestMatch(heard, expected.pcm);
    const double mismatch = decoyMatch(heard, other.pcm);
    QVERIFY2(match > 0.9 && mismatch < 0.5,
             qPrintable(QStringLiteral("match %1, other %2").arg(match).arg(mismatch)));

    // The mouth followed the sound to its end.
    const QList<int> positions = m_figure->takePositions();
    QVERIFY(positions.size() > 10);
    QVERIFY(std::is_sorted(positions.cbegin(), positions.cend()));
    QVERIFY2(
        positions.last() >= expected.durationMs() - 50,
        qPrintable(QStringLiteral("%1 of %2 ms").arg(positions.last()).arg(expected.durationMs())));
    QVERIFY(m_figure->takeLog().endsWith(QStringLiteral("end speech")));
}

void TestVoiceSession::stopCutsTheSoundAtOnce()
{
    m_capture.take();
    m_character->speak(QStringLiteral("When I say something, you have to type it, and press "
                                      "enter. That is all there is to it, really, nothing more."));
    // Well into the text by the server's clock, with seconds of it left.
    QList<int> heard;
    QTRY_VERIFY_WITH_TIMEOUT(!(heard += m_figure->takePositions()).isEmpty() && heard.last() > 500,
                             15000);
    const qint64 stoppedAt = CaptureReader::monotonicMs();
    m_character->stop();
    QTest::qWait(1500);
    const QList<std::pair<qint64, qsizetype>> arrivals = m_capture.arrivals();
    const QByteArray sound = m_capture.take();
    QVERIFY(loudMs(sound) > 300);
    // At once, as a player hears it: no more than what the output had begun to play when
    // stopped. Measured here, seven runs on each server with the machine loaded (15 on two
    // cores): 3-26 ms on PulseAudio, 2-10 ms on PipeWire.
    const qint64 after = CaptureReader::soundedAfter(sound, arrivals, stoppedAt);
    qInfo("sound went on %lld ms after stop", after);
    QVERIFY2(after < 100, qPrintable(QStringLiteral("sound went on %1 ms after stop").arg(after)));
}

void TestVoiceSession::runningDryIsNoEnd()
{
    const SpeechClip first = Synthesiser::synthesise(QStringLiteral("one"), VoiceSettings());
    const SpeechClip second = Synthesiser::synthesise(QStringLiteral("two"), VoiceSettings());
    SinkAudioOutput output;
    QSignalSpy finished(&output, &AudioOutput::finished);
    QSignalSpy failed(&output, &AudioOutput::failed);
    m_capture.take();

    // The sink idles once it has played all it had; more sound after a while must still play.
    output.begin();
    output.append(first.pcm);
    QTest::qWait(first.durationMs() + 800);
    QCOMPARE(finished.count(), 0);
    output.append(second.pcm);
    output.finish();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QTest::qWait(300);
    QCOMPARE(failed.count(), 0);
    const QByteArray heard = m_capture.take();
    const double matchFirst = bestMatch(heard, first.pcm);
    const double matchSecond = bestMatch(heard, second.pcm);
    QVERIFY2(matchFirst > 0.9 && matchSecond > 0.9,
             qPrintable(QStringLiteral("%1, %2").arg(matchFirst).arg(matchSecond)));
}

void TestVoiceSession::soundShorterThanTheBufferIsHeard()
{
    // The server waits for a full buffer before it plays: a blip must not wait forever.
    QByteArray blip(30 * SpeechClip::BytesPerMs, '\0');
    auto *samples = reinterpret_cast<qint16 *>(blip.data());
    for (int i = 0; i < blip.size() / 2; ++i)
        samples[i] = qint16(i % 16 < 8 ? 8000 : -8000);
    SinkAudioOutput output;
    QSignalSpy finished(&output, &AudioOutput::finished);
    m_capture.take();
    output.begin();
    output.append(blip);
    output.finish();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QTest::qWait(300);
    const int heard = loudMs(m_capture.take());
    QVERIFY2(heard >= 25 && heard <= 35, qPrintable(QStringLiteral("%1 ms heard").arg(heard)));
}

void TestVoiceSession::soundAfterAPauseIsHeardWhole_data()
{
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("a second") << 1000;
    // Sound servers suspend an output left idle for a few seconds; PipeWire, while another
    // program records, was seen to leave a paused stream silent when it resumed.
    QTest::newRow("longer than the server's idle suspend") << IdleLongerThanSuspendMs;
}

void TestVoiceSession::soundAfterAPauseIsHeardWhole()
{
    // Whatever the output and the server did in the pause, the next sound must come out whole,
    // with nothing of the one before, its position counted from its own start.
    QFETCH(int, pauseMs);
    const SpeechClip first = Synthesiser::synthesise(QStringLiteral("seven"), VoiceSettings());
    const SpeechClip second = Synthesiser::synthesise(QStringLiteral("forty two"), VoiceSettings());
    SinkAudioOutput output;
    QSignalSpy finished(&output, &AudioOutput::finished);
    QSignalSpy failed(&output, &AudioOutput::failed);
    output.begin();
    output.append(first.pcm);
    output.finish();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QTest::qWait(pauseMs);
    m_capture.take();

    QList<int> positions;
    connect(&output, &AudioOutput::positionChanged, this, [&](int ms) { positions << ms; });
    output.begin();
    output.append(second.pcm);
    output.finish();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    QTest::qWait(300);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    const QByteArray heard = m_capture.take();
    const double match = bestMatch(heard, second.pcm);
    const int extraMs = loudMs(heard) - loudMs(second.pcm);
    QVERIFY2(
        match > 0.9 && std::abs(extraMs) <= 40,
        qPrintable(
            QStringLiteral("match %1, %2 ms more sound than the second").arg(match).arg(extraMs)));
    QVERIFY(!positions.isEmpty());
    QVERIFY2(positions.first() < second.durationMs() / 2,
             qPrintable(QStringLiteral("first position %1 of %2 ms")
                            .arg(positions.first())
                            .arg(second.durationMs())));
    QCOMPARE(positions.last(), second.durationMs());
    QVERIFY(std::is_sorted(positions.cbegin(), positions.cend()));
}

QTEST_GUILESS_MAIN(TestVoiceSession)
#include "tst_voicesession.moc"
