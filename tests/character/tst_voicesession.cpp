// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakefigure.h"
#include "flitesynthesis.h"
#include "sinkaudiooutput.h"
#include "speakingcharacter.h"
#include "synthesiser.h"
#include "textnormaliser.h"

#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Reads the capturing sink's pipe all along: unread, the sink would block.
class CaptureReader
{
public:
    bool start(const QByteArray &fifo)
    {
        m_fd = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        if (m_fd < 0)
            return false;
        m_thread = std::thread([this] {
            char buffer[4096];
            while (!m_quit) {
                pollfd p{ m_fd, POLLIN, 0 };
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n > 0) {
                    QMutexLocker lock(&m_mutex);
                    m_data.append(buffer, n);
                }
            }
        });
        return true;
    }
    void stop()
    {
        m_quit = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    QByteArray take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_data, {});
    }

private:
    int m_fd = -1;
    std::thread m_thread;
    std::atomic_bool m_quit = false;
    QMutex m_mutex;
    QByteArray m_data;
};

QList<double> samples(const QByteArray &pcm)
{
    QList<double> out(pcm.size() / 2);
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = s[i];
    return out;
}

double correlationAt(const QList<double> &signal, const QList<double> &reference, qsizetype lag)
{
    double sr = 0, ss = 0, rr = 0;
    for (qsizetype i = 0; i < reference.size(); ++i) {
        const double s = signal.at(lag + i);
        sr += s * reference.at(i);
        ss += s * s;
        rr += reference.at(i) * reference.at(i);
    }
    return ss > 0 && rr > 0 ? sr / std::sqrt(ss * rr) : 0;
}

// The best normalised cross-correlation of reference anywhere in signal: 1 for the very same
// sound, near 0 for another. Energy envelopes find the place, samples confirm it.
double bestMatch(const QByteArray &signalPcm, const QByteArray &referencePcm)
{
    const QList<double> signal = samples(signalPcm);
    const QList<double> reference = samples(referencePcm);
    if (reference.isEmpty() || signal.size() < reference.size())
        return 0;
    constexpr int Frame = 160;
    auto envelope = [](const QList<double> &x) {
        QList<double> e;
        for (qsizetype i = 0; i + Frame <= x.size(); i += Frame) {
            double sum = 0;
            for (int j = 0; j < Frame; ++j)
                sum += x.at(i + j) * x.at(i + j);
            e << std::sqrt(sum / Frame);
        }
        return e;
    };
    const QList<double> es = envelope(signal);
    const QList<double> er = envelope(reference);
    double best = 0;
    for (qsizetype frameLag = 0; frameLag + er.size() <= es.size(); ++frameLag) {
        if (correlationAt(es, er, frameLag) < 0.8)
            continue;
        for (qsizetype lag = std::max<qsizetype>(0, (frameLag - 1) * Frame);
             lag <= (frameLag + 1) * Frame && lag + reference.size() <= signal.size(); ++lag)
            best = std::max(best, correlationAt(signal, reference, lag));
    }
    return best;
}

int loudMs(const QByteArray &pcm)
{
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    int loud = 0;
    for (qsizetype i = 0; i + 16 <= pcm.size() / 2; i += 16) {
        if (std::abs(s[i]) > 500)
            ++loud;
    }
    return loud;
}

bool setDefaultSink(const QString &sink)
{
    return QProcess::execute(QStringLiteral("pactl"), { QStringLiteral("set-default-sink"), sink })
        == 0;
}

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
    srand(2024);
    m_character->speak(QStringLiteral("7,352"));
    QTRY_COMPARE_WITH_TIMEOUT(idle.count(), 1, 15000);
    QTest::qWait(300); // the pipe sink writes in real time: let the tail through
    const QByteArray heard = m_capture.take();

    // The same words, synthesised here with the same seed, are what came out of the speaker;
    // another number is not.
    srand(2024);
    const SpeechClip expected = Synthesiser::synthesise(
        TextNormaliser::normalise(QStringLiteral("7,352")), VoiceSettings());
    const SpeechClip other = Synthesiser::synthesise(
        TextNormaliser::normalise(QStringLiteral("4,186")), VoiceSettings());
    const double match = bestMatch(heard, expected.pcm);
    const double mismatch = bestMatch(heard, other.pcm);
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
    QByteArray before;
    QTRY_VERIFY_WITH_TIMEOUT(loudMs(before += m_capture.take()) > 200, 15000);
    m_character->stop();
    QTest::qWait(1500);
    // What the output still held when stopped may sound; not the seconds of text left.
    const int after = loudMs(m_capture.take());
    QVERIFY2(after < 500, qPrintable(QStringLiteral("%1 ms after stop").arg(after)));
}

void TestVoiceSession::runningDryIsNoEnd()
{
    srand(5);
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

QTEST_GUILESS_MAIN(TestVoiceSession)
#include "tst_voicesession.moc"
